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
