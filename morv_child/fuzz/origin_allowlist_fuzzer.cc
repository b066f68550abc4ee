// Feeds "scheme\nhost\nurl" to the allowlist matcher with the entry scheme + "://" + host,
// and checks every match against a plain reading of the URL: its scheme (up to the first
// ":"), then "//", then the authority up to the first "/", "?" or "#", whose host is what
// follows the last "@" up to a ":" (port). A URL the entry matches must have exactly the
// entry's scheme and host; a URL with that scheme and host and no user information must
// be matched.
//
// With an empty host the entry is scheme + ":" alone, which stops before the authority: it
// must match every URL of its scheme that has an authority, whatever user information the
// URL holds, and nothing that does not begin with scheme + ":".
//
// Neither entry is narrower than an origin; the URL's bytes taken as an entry give a
// report of narrow entries that is one line of printable ASCII, empty exactly when the
// entry is not narrower, and are to be reported once: the first time they come (twice in
// one list) exactly when narrower, never again after that.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "morv_child/origin_allowlist.h"

namespace {

bool IsSchemeByte(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool IsScheme(std::string_view s) {
  if (s.empty()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!IsSchemeByte(s[i], i == 0)) return false;
  }
  return true;
}

// A host name as an entry would hold it: no byte that ends or splits an authority.
bool IsHost(std::string_view s) {
  return !s.empty() && s.find_first_of(":/?#@") == std::string_view::npos;
}

struct PlainUrl {
  bool has_authority = false;
  std::string scheme;
  std::string host;
  bool has_user_information = false;
};

PlainUrl ReadPlainly(std::string_view url) {
  PlainUrl result;
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (url[i] == ':') { colon = i; break; }
    if (url[i] == '/' || url[i] == '?' || url[i] == '#') break;
  }
  if (colon == std::string_view::npos) return result;
  if (url.size() < colon + 3 || url[colon + 1] != '/' || url[colon + 2] != '/') return result;
  result.has_authority = true;
  result.scheme = std::string(url.substr(0, colon));
  std::string authority;
  for (std::size_t i = colon + 3; i < url.size(); ++i) {
    if (url[i] == '/' || url[i] == '?' || url[i] == '#') break;
    authority += url[i];
  }
  const std::size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    result.has_user_information = true;
    authority.erase(0, at + 1);
  }
  result.host = authority.substr(0, authority.find(':'));
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t first = input.find('\n');
  if (first == std::string_view::npos) return 0;
  const std::size_t second = input.find('\n', first + 1);
  if (second == std::string_view::npos) return 0;
  const std::string_view scheme = input.substr(0, first);
  const std::string_view host = input.substr(first + 1, second - first - 1);
  // A copy of the exact size, so ASan sees any read past the URL.
  const std::string url(input.substr(second + 1));
  const std::string report = NarrowEntriesReport({url});
  if (report.empty() == EntryNarrowerThanOrigin(url)) std::abort();
  for (const char c : report) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) std::abort();
  }
  std::set<std::string> reported;
  const std::vector<std::string> first_time = TakeUnreportedNarrowEntries({url, url}, &reported);
  if (first_time.size() != (EntryNarrowerThanOrigin(url) ? 1u : 0u)) std::abort();
  if (!first_time.empty() && first_time.front() != url) std::abort();
  if (!TakeUnreportedNarrowEntries({url}, &reported).empty()) std::abort();
  if (!IsScheme(scheme)) return 0;
  const PlainUrl plain = ReadPlainly(url);
  if (host.empty()) {
    const std::string entry = std::string(scheme) + ":";
    if (EntryNarrowerThanOrigin(entry)) std::abort();
    const bool matches = OriginEntryMatches(entry, url);
    if (plain.has_authority && plain.scheme == scheme && !matches) std::abort();
    if (matches && url.compare(0, entry.size(), entry) != 0) std::abort();
    return 0;
  }
  if (!IsHost(host)) return 0;
  const std::string entry = std::string(scheme) + "://" + std::string(host);
  if (EntryNarrowerThanOrigin(entry)) std::abort();

  const bool matches = OriginEntryMatches(entry, url);
  const bool same_origin = plain.has_authority && plain.scheme == scheme && plain.host == host;
  if (matches && !same_origin) std::abort();
  if (same_origin && !plain.has_user_information && !matches) std::abort();
  return 0;
}
