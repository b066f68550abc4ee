#include "morv_child/origin_allowlist.h"

#include <cstddef>

namespace {

bool IsPrefixDelimiter(char c) { return c == '/' || c == '?' || c == '#' || c == ':'; }

// Where the URL's authority begins (just past the scheme's "://"), and just past the last
// "@" in it; npos for a URL without an authority or without user information. The scheme
// is everything before the first ":" (no "/", "?" or "#" before it).
struct UserInformation {
  size_t authority = std::string_view::npos;
  size_t end = std::string_view::npos;
};

UserInformation FindUserInformation(std::string_view url) {
  UserInformation found;
  const size_t colon = url.find_first_of(":/?#");
  if (colon == std::string_view::npos || url[colon] != ':') return found;
  if (url.substr(colon + 1, 2) != "//") return found;
  const size_t authority = colon + 3;
  const size_t authority_end = url.find_first_of("/?#", authority);
  const std::string_view host_part = url.substr(authority, authority_end - authority);
  const size_t at = host_part.rfind('@');
  if (at == std::string_view::npos) return found;
  found.authority = authority;
  found.end = authority + at + 1;
  return found;
}

// The entry quoted for a log line: printable ASCII as it is ('"' and '\\' escaped), every
// other byte as \xNN, so that no byte of the host's list can end or forge a line.
std::string QuotedForLog(std::string_view entry) {
  std::string quoted = "\"";
  for (const char c : entry) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte >= 0x20 && byte <= 0x7E) {
      quoted += c;
    } else {
      constexpr char kHexDigits[] = "0123456789abcdef";
      quoted += "\\x";
      quoted += kHexDigits[byte >> 4];
      quoted += kHexDigits[byte & 0x0F];
    }
  }
  return quoted + "\"";
}

}  // namespace

bool OriginEntryMatches(std::string_view entry, std::string_view url) {
  if (url.substr(0, entry.size()) != entry || url.size() < entry.size()) return false;
  if (url.size() > entry.size() && !IsPrefixDelimiter(url[entry.size()])) return false;
  const UserInformation user = FindUserInformation(url);
  if (user.end == std::string_view::npos) return true;
  // The entry is a prefix of the URL, so it reaches into the authority exactly when it is
  // longer than what comes before it. An entry that stops short of the authority (a
  // scheme alone) allows every host of its scheme: user information smuggles nothing.
  if (entry.size() <= user.authority) return true;
  // The last "@" sits at user.end - 1; at or after the entry's end means the host that
  // the entry names is only part of the user information.
  return user.end - 1 < entry.size();
}

bool AnyOriginEntryMatches(const std::vector<std::string>& entries, std::string_view url) {
  for (const std::string& entry : entries) {
    if (OriginEntryMatches(entry, url)) return true;
  }
  return false;
}

bool EntryNarrowerThanOrigin(std::string_view entry) {
  const size_t colon = entry.find_first_of(":/?#");
  if (colon == std::string_view::npos || entry[colon] != ':') return false;  // a scheme alone
  if (entry.substr(colon + 1, 2) != "//") return entry.size() > colon + 1;
  const size_t authority = colon + 3;
  const size_t authority_end = entry.find_first_of("/?#", authority);
  if (authority_end != std::string_view::npos) return true;
  return entry.find('@', authority) != std::string_view::npos;
}

std::string NarrowEntriesReport(const std::vector<std::string>& entries) {
  std::string quoted;
  for (const std::string& entry : entries) {
    if (EntryNarrowerThanOrigin(entry)) quoted += " " + QuotedForLog(entry);
  }
  if (quoted.empty()) return quoted;
  return "allowlist entries narrower than an origin separate nothing: a page of the same origin "
         "reaches a bridged page, and is bridged by a list that admits its URL later; the "
         "boundary is the origin (scheme, host, port):" +
         quoted;
}

std::vector<std::string> TakeUnreportedNarrowEntries(const std::vector<std::string>& entries,
                                                     std::set<std::string>* reported) {
  std::vector<std::string> unreported;
  for (const std::string& entry : entries) {
    if (EntryNarrowerThanOrigin(entry) && reported->insert(entry).second) {
      unreported.push_back(entry);
    }
  }
  return unreported;
}
