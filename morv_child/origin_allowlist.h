// The origin allowlist: which page URLs get the bridge. Entries are URL prefixes
// (a scheme and a host, perhaps a port or a path), compared as UTF-8 bytes.
#ifndef MORV_CHILD_ORIGIN_ALLOWLIST_H_
#define MORV_CHILD_ORIGIN_ALLOWLIST_H_

#include <set>
#include <string>
#include <string_view>
#include <vector>

// One entry against one URL. The URL must begin with the entry, byte for byte and
// case-sensitively (nothing is normalised), and either end there or continue with "/",
// "?", "#" or ":". An entry that reaches into the URL's authority (a scheme, "://" and
// at least one byte after it) must not be followed by user information: when the
// authority (up to the first "/", "?" or "#") contains "@" and its last "@" lies at or
// after the entry's end, the entry's host was only the user name
// ("https://app.example.com:x@evil.example/") and the entry does not match. An entry
// that stops before the authority (a scheme alone, "https" or "https:") allows every
// host of its scheme, with or without user information.
bool OriginEntryMatches(std::string_view entry, std::string_view url);

// The entries in order; the first that matches decides. An empty list matches nothing
// (callers decide what an empty list means).
bool AnyOriginEntryMatches(const std::vector<std::string>& entries, std::string_view url);

// Whether an entry names less than an origin: a path (a trailing "/" included), a query
// or a fragment after the authority, user information in it, or anything after the scheme
// of a URL without an authority. Such an entry matches as written, but separates nothing:
// pages of one origin reach each other's globals, so a refused page of the origin can
// reach a bridged page's `zelBridge`, or move itself onto an allowed path (pushState).
bool EntryNarrowerThanOrigin(std::string_view entry);

// The line the renderer logs for a list that holds entries narrower than an origin: those
// entries, quoted, with every byte outside printable ASCII escaped. Empty when there are
// none.
std::string NarrowEntriesReport(const std::vector<std::string>& entries);

// The entries of `entries` narrower than an origin that `reported` does not hold yet, in
// list order and each once; they are added to `reported`. A renderer names each such entry
// once in its life: CEF announces a browser again with every page it makes, and hosts send
// their lists again, so the same entries come back again and again.
std::vector<std::string> TakeUnreportedNarrowEntries(const std::vector<std::string>& entries,
                                                     std::set<std::string>* reported);

#endif  // MORV_CHILD_ORIGIN_ALLOWLIST_H_
