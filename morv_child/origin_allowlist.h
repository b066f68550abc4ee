// The origin allowlist: which page URLs get the bridge. Entries are URL prefixes
// (a scheme and a host, perhaps a port or a path), compared as UTF-8 bytes.
#ifndef MORV_CHILD_ORIGIN_ALLOWLIST_H_
#define MORV_CHILD_ORIGIN_ALLOWLIST_H_

#include <string>
#include <string_view>
#include <vector>

// One entry against one URL. The URL must begin with the entry, byte for byte and
// case-sensitively (nothing is normalised), and either end there or continue with "/",
// "?", "#" or ":". It must not hold user information reaching past the entry: when the
// URL's authority (after the scheme's "//", up to the first "/", "?" or "#") contains
// "@" and its last "@" lies at or after the entry's end, the entry's host was only the
// user name ("https://app.example.com:x@evil.example/") and the entry does not match.
bool OriginEntryMatches(std::string_view entry, std::string_view url);

// The entries in order; the first that matches decides. An empty list matches nothing
// (callers decide what an empty list means).
bool AnyOriginEntryMatches(const std::vector<std::string>& entries, std::string_view url);

#endif  // MORV_CHILD_ORIGIN_ALLOWLIST_H_
