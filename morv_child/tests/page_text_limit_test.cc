#include "morv_child/bridge/page_text_limit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

TEST(PageTextLimit, LongestStringIsV8s) {
  struct Case {
    const char* why;
    uint64_t units;
    bool fits;
  };
  const Case cases[] = {
      {"empty", 0, true},
      {"one unit below the limit", (uint64_t{1} << 29) - 25, true},
      {"exactly V8's longest string, 2^29 - 24", (uint64_t{1} << 29) - 24, true},
      {"one unit more", (uint64_t{1} << 29) - 23, false},
      {"2^29 + 16, an ASCII text that ended the renderer", (uint64_t{1} << 29) + 16, false},
      {"the largest payload a message can carry", 0xFFFFFFFFu, false},
      {"far beyond", UINT64_MAX, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(PageStringFits(c.units), c.fits);
  }
}

// The lengths CEF's UTF-8 to UTF-16 conversion gives, ill-formed parts included: every
// maximal part of an ill-formed sequence becomes one U+FFFD.
TEST(PageTextLimit, Utf16LengthOfUtf8) {
  struct Case {
    const char* why;
    std::string utf8;
    uint64_t units;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"ASCII", "hello", 5},
      {"NUL counts", std::string("a\0b", 3), 3},
      {"2-byte characters", "\xC3\xA9\xDF\xBF", 2},
      {"3-byte characters", "\xE2\x82\xAC\xEF\xBF\xBF", 2},
      {"4-byte characters are surrogate pairs", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", 4},
      {"a lone trail byte", "\x80", 1},
      {"several lone trail bytes, one U+FFFD each", "\x80\xBF\x80", 3},
      {"bytes that start nothing: C0, C1, F5 to FF", "\xC0\xC1\xF5\xFF", 4},
      {"overlong C0 80: two U+FFFD", "\xC0\x80", 2},
      {"overlong E0 80 80: three U+FFFD", "\xE0\x80\x80", 3},
      {"surrogate ED A0 80: three U+FFFD", "\xED\xA0\x80", 3},
      {"above U+10FFFF, F4 90 80 80: four U+FFFD", "\xF4\x90\x80\x80", 4},
      {"truncated 3-byte at the end: one U+FFFD", "a\xE2\x82", 2},
      {"truncated 4-byte at the end: one U+FFFD", "\xF0\x9F\x98", 1},
      {"truncated 4-byte before ASCII: one U+FFFD, then the letter", "\xF0\x9F\x98z", 2},
      {"truncated 2-byte before a lead", "\xC3\xE2\x82\xAC", 2},
      {"mixed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", 6},
      {"eight ASCII bytes, then more", "abcdefghijk", 11},
      {"a 4-byte character across an eight-byte boundary",
       "abcdefg\xF0\x9F\x98\x80" "abcdefgh", 17},
      {"a truncated sequence, then eight ASCII bytes", "\xE2\x82" "abcdefgh", 9},
      {"ASCII runs around a lone trail byte", "abcdefgh\x80" "abcdefgh", 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Utf16LengthOfUtf8(Bytes(c.utf8), c.utf8.size()), c.units);
    EXPECT_LE(c.units, c.utf8.size());
  }
  EXPECT_EQ(Utf16LengthOfUtf8(nullptr, 0), 0u);
}

// The decision against a small limit, so that the road through the count is taken with
// texts of a few bytes: longer in bytes than the limit, yet short enough in units.
TEST(PageTextLimit, Utf8AgainstALimit) {
  struct Case {
    const char* why;
    std::string utf8;
    uint64_t max_units;
    bool fits;
  };
  const Case cases[] = {
      {"empty, limit 0", "", 0, true},
      {"ASCII at the limit", "abc", 3, true},
      {"ASCII one over", "abcd", 3, false},
      {"3-byte characters: 9 bytes, 3 units", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 3, true},
      {"3-byte characters: 12 bytes, 4 units", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
       3, false},
      {"a 4-byte character is two units", "\xF0\x9F\x98\x80", 1, false},
      {"a 4-byte character at a limit of 2", "\xF0\x9F\x98\x80", 2, true},
      {"ill-formed bytes count one each", "\x80\x80\x80\x80", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Utf8FitsUtf16Limit(Bytes(c.utf8), c.utf8.size(), c.max_units), c.fits);
  }
  EXPECT_TRUE(Utf8FitsPageString(Bytes("short"), 5));
}

}  // namespace
