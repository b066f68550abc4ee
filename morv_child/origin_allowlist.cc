#include "morv_child/origin_allowlist.h"

#include <cstddef>

namespace {

bool IsPrefixDelimiter(char c) { return c == '/' || c == '?' || c == '#' || c == ':'; }

// Offset just past the last "@" of the URL's authority, or 0 when the URL has no
// authority or no user information. The scheme is everything before the first ":"
// (no "/", "?" or "#" before it); the authority follows its "//".
size_t EndOfUserInformation(std::string_view url) {
  const size_t colon = url.find_first_of(":/?#");
  if (colon == std::string_view::npos || url[colon] != ':') return 0;
  if (url.substr(colon + 1, 2) != "//") return 0;
  const size_t authority = colon + 3;
  const size_t authority_end = url.find_first_of("/?#", authority);
  const std::string_view host_part = url.substr(authority, authority_end - authority);
  const size_t at = host_part.rfind('@');
  if (at == std::string_view::npos) return 0;
  return authority + at + 1;
}

}  // namespace

bool OriginEntryMatches(std::string_view entry, std::string_view url) {
  if (url.substr(0, entry.size()) != entry || url.size() < entry.size()) return false;
  if (url.size() > entry.size() && !IsPrefixDelimiter(url[entry.size()])) return false;
  // The last "@" sits at EndOfUserInformation - 1; at or after the entry's end means the
  // host that the entry names is part of the user information.
  const size_t user_end = EndOfUserInformation(url);
  return user_end == 0 || user_end - 1 < entry.size();
}

bool AnyOriginEntryMatches(const std::vector<std::string>& entries, std::string_view url) {
  for (const std::string& entry : entries) {
    if (OriginEntryMatches(entry, url)) return true;
  }
  return false;
}
