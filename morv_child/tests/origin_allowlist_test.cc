#include "morv_child/origin_allowlist.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct MatchCase {
  const char* why;
  const char* entry;
  const char* url;
  bool matches;
};

// User information next to what stays allowed, so the refusal is seen not to spill over.
const MatchCase kUserInformationCases[] = {
    {"entry's host used as the user name, port-like password",
     "https://app.example.com", "https://app.example.com:x@evil.example/", false},
    {"entry's host as the user name, bare password", "https://app.example.com",
     "https://app.example.com:@evil.example", false},
    {"user information with several @, the last one counts", "https://app.example.com",
     "https://app.example.com:a@b@evil.example/path", false},
    {"user information ending in a query", "https://app.example.com",
     "https://app.example.com:x@evil.example?q", false},
    {"user information ending in a fragment", "https://app.example.com",
     "https://app.example.com:x@evil.example#f", false},
    {"user information after a port-like entry", "https://app.example.com:443",
     "https://app.example.com:443:x@evil.example/", false},
    {"any port", "https://app.example.com", "https://app.example.com:8443/", true},
    {"port and path", "https://app.example.com", "https://app.example.com:8443/a/b", true},
    {"@ in the path", "https://app.example.com", "https://app.example.com/u@v", true},
    {"@ in the query", "https://app.example.com", "https://app.example.com?mail=a@b", true},
    {"@ in the fragment", "https://app.example.com", "https://app.example.com#x@evil.example",
     true},
    {"@ after a port, inside the path", "https://app.example.com",
     "https://app.example.com:8443/x@evil.example", true},
    {"entry that holds the user information itself", "https://user@app.example.com",
     "https://user@app.example.com/path", true},
    {"entry with user information, more user information after it",
     "https://user@app.example.com", "https://user@app.example.com:x@evil.example/", false},
    {"longer prefix with a path", "https://app.example.com/app", "https://app.example.com/app/x",
     true},
    {"longer prefix with a path, @ further on", "https://app.example.com/app",
     "https://app.example.com/app?to=a@b", true},
    {"scheme-only entry", "https", "https://anything.example/", true},
    {"scheme-only entry with colon", "https:", "https://anything.example/", true},
    {"scheme-only entry allows every host of the scheme, user information too", "https",
     "https://user@anything.example/", true},
    {"scheme-only entry with colon, user name and password", "https:",
     "https://user:secret@anything.example:8443/x", true},
    {"entry up to the slashes names no host either", "https://",
     "https://:x@anything.example/", true},
    {"entry with one byte of the authority: the rule applies", "https://a",
     "https://a:x@evil.example/", false},
    {"entry with one byte of the authority, no user information", "https://a",
     "https://a:8443/", true},
    {"scheme-only entry of another scheme", "http", "https://user@anything.example/", false},
    {"URL without an authority keeps its @", "mailto", "mailto:someone@example.com", true},
};

const MatchCase kPrefixCases[] = {
    {"exactly the entry", "https://app.example.com", "https://app.example.com", true},
    {"path", "https://app.example.com", "https://app.example.com/index.html", true},
    {"query", "https://app.example.com", "https://app.example.com?x=1", true},
    {"fragment", "https://app.example.com", "https://app.example.com#top", true},
    {"host extended by another label", "https://app.example.com",
     "https://app.example.com.evil.example/", false},
    {"host extended by letters", "https://app.example.com", "https://app.example.community/",
     false},
    {"host written in capitals in the entry", "https://APP.example.com",
     "https://app.example.com/", false},
    {"scheme in capitals in the URL", "https://app.example.com", "HTTPS://app.example.com/",
     false},
    {"entry longer than the URL", "https://app.example.com/", "https://app.example.com", false},
    {"other scheme", "https://app.example.com", "http://app.example.com/", false},
    {"no default port removal", "https://app.example.com:443", "https://app.example.com/", false},
    {"entry ending in a slash, then end", "https://app.example.com/", "https://app.example.com/",
     true},
    {"entry ending in a slash, then a query", "https://app.example.com/",
     "https://app.example.com/?q", true},
    {"entry ending in a slash, then a path segment", "https://app.example.com/",
     "https://app.example.com/index.html", false},
    {"path entry, next segment merely begins the same", "https://app.example.com/app",
     "https://app.example.com/application", false},
    {"no decoding", "https://app.example.com/a b", "https://app.example.com/a%20b", false},
    {"empty entry, empty URL", "", "", true},
    {"empty entry, URL beginning with a delimiter", "", "/path", true},
    {"empty entry, ordinary URL", "", "https://app.example.com/", false},
    {"empty URL, non-empty entry", "https://app.example.com", "", false},
};

void RunCases(const MatchCase* begin, const MatchCase* end) {
  for (const MatchCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(std::string(c->why) + ": entry \"" + c->entry + "\", url \"" + c->url + "\"");
    EXPECT_EQ(OriginEntryMatches(c->entry, c->url), c->matches);
  }
}

TEST(OriginAllowlist, UserInformationIsRefusedWhereItHidesTheHostOnly) {
  RunCases(std::begin(kUserInformationCases), std::end(kUserInformationCases));
}

TEST(OriginAllowlist, PrefixFollowedByADelimiter) {
  RunCases(std::begin(kPrefixCases), std::end(kPrefixCases));
}

TEST(OriginAllowlist, BytesAfterTheEntryAreNeverRead) {
  // An entry given as a view into a longer buffer: only its own bytes count.
  const std::string buffer = "https://app.example.comXYZ";
  const std::string_view entry(buffer.data(), 23);
  EXPECT_TRUE(OriginEntryMatches(entry, "https://app.example.com/"));
}

TEST(OriginAllowlist, AnyEntryInOrder) {
  const std::vector<std::string> entries = {"https://a.example", "", "https://b.example:8080"};
  EXPECT_TRUE(AnyOriginEntryMatches(entries, "https://b.example:8080/x"));
  EXPECT_TRUE(AnyOriginEntryMatches(entries, "https://a.example"));
  EXPECT_TRUE(AnyOriginEntryMatches(entries, ""));  // through the empty entry
  EXPECT_FALSE(AnyOriginEntryMatches(entries, "https://b.example/"));
  EXPECT_FALSE(AnyOriginEntryMatches(entries, "https://a.example:x@evil.example/"));
}

TEST(OriginAllowlist, EmptyListMatchesNothing) {
  EXPECT_FALSE(AnyOriginEntryMatches({}, "https://app.example.com/"));
  EXPECT_FALSE(AnyOriginEntryMatches({}, ""));
}

}  // namespace

namespace {

TEST(OriginAllowlist, EntriesNarrowerThanAnOrigin) {
  const struct {
    const char* why;
    const char* entry;
    bool narrower;
  } cases[] = {
      {"scheme and host", "https://app.example.com", false},
      {"scheme, host and port", "https://app.example.com:8443", false},
      {"a scheme alone", "https", false},
      {"a scheme with its colon", "file:", false},
      {"the empty entry", "", false},
      {"a trailing slash", "https://app.example.com/", true},
      {"a path", "https://app.example.com/admin", true},
      {"a path after a port", "https://app.example.com:8443/app", true},
      {"a query", "https://app.example.com?x", true},
      {"a fragment", "https://app.example.com#x", true},
      {"user information", "https://user@app.example.com", true},
      {"a path without an authority", "file:/C:/app", true},
      {"a file path", "file:///C:/app/", true},
      {"an opaque URL", "about:blank", true},
  };
  for (const auto& c : cases) EXPECT_EQ(EntryNarrowerThanOrigin(c.entry), c.narrower) << c.why;
}

TEST(OriginAllowlist, ReportOfNarrowEntries) {
  EXPECT_EQ(NarrowEntriesReport({"https://a.example", "file:"}), "");
  EXPECT_EQ(NarrowEntriesReport({"https://a.example", "https://a.example/app",
                                 "https://u@b.example"}),
            "allowlist entries narrower than an origin separate nothing: a page of the same "
            "origin reaches a bridged page, and is bridged by a list that admits its URL "
            "later; the boundary is the origin (scheme, host, port): \"https://a.example/app\" "
            "\"https://u@b.example\"");
  // The host's bytes are escaped: a line break or a quote cannot forge a log line.
  EXPECT_EQ(NarrowEntriesReport({std::string("https://a.example/\n\"x\\\x7f\xc3\xa9")}),
            "allowlist entries narrower than an origin separate nothing: a page of the same "
            "origin reaches a bridged page, and is bridged by a list that admits its URL "
            "later; the boundary is the origin (scheme, host, port): "
            "\"https://a.example/\\x0a\\\"x\\\\\\x7f\\xc3\\xa9\"");
}

TEST(OriginAllowlist, EachNarrowEntryIsReportedOnceInTheLifeOfTheProcess) {
  // Lists one process applies in turn, and what each has to report that no earlier did.
  const struct {
    const char* why;
    std::vector<std::string> list;
    std::vector<std::string> new_entries;
  } steps[] = {
      {"the first list: its narrow entries, each once",
       {"https://a.example", "https://a.example/app", "https://a.example/app", "https://u@b.example"},
       {"https://a.example/app", "https://u@b.example"}},
      {"the same list again (a new page of the browser, the host's resend)",
       {"https://a.example", "https://a.example/app", "https://u@b.example"}, {}},
      {"another browser's list", {"https://a.example/admin"}, {"https://a.example/admin"}},
      {"the first browser's list again", {"https://a.example/app"}, {}},
      {"the other browser's list again", {"https://a.example/admin"}, {}},
      {"a list with one entry not named before", {"https://a.example/admin", "https://c.example/"},
       {"https://c.example/"}},
      {"a list of origins only", {"https://a.example", "file:"}, {}},
      {"an empty list", {}, {}},
  };
  std::set<std::string> reported;
  for (const auto& step : steps) {
    EXPECT_EQ(TakeUnreportedNarrowEntries(step.list, &reported), step.new_entries) << step.why;
  }
  EXPECT_EQ(reported, (std::set<std::string>{"https://a.example/app", "https://u@b.example",
                                             "https://a.example/admin", "https://c.example/"}));
}

}  // namespace
