#include "morv_child/bridge/utf16_to_utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Measures and writes `text` into a buffer with guard bytes on both sides; the written
// bytes must be exactly the measured length, with the guards untouched.
std::string Convert(const std::u16string& text) {
  const uint64_t length = Utf8LengthOfUtf16(text.data(), text.size());
  constexpr uint8_t kGuard = 0xA5;
  std::vector<uint8_t> buffer(static_cast<size_t>(length) + 16, kGuard);
  uint8_t* end = WriteUtf16AsUtf8(text.data(), text.size(), buffer.data() + 8);
  EXPECT_EQ(end - (buffer.data() + 8), static_cast<std::ptrdiff_t>(length));
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(buffer[i], kGuard);
    EXPECT_EQ(buffer[buffer.size() - 1 - i], kGuard);
  }
  return std::string(buffer.begin() + 8, buffer.begin() + 8 + static_cast<std::ptrdiff_t>(length));
}

const char16_t kHigh = 0xD83D;  // lead of U+1F600
const char16_t kLow = 0xDE00;   // its trail
const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf16AsUtf8, TableOfTexts) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string utf8;
  };
  const Case cases[] = {
      {"empty", u"", ""},
      {"ascii", u"hello, world", "hello, world"},
      {"ascii with NUL and DEL", std::u16string(u"a\0b\x7F", 4), std::string("a\0b\x7F", 4)},
      {"2-byte", u"\u0080\u00E9\u07FF", "\xC2\x80\xC3\xA9\xDF\xBF"},
      {"3-byte", u"\u0800\u20AC\uFFFF", "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF"},
      {"U+FFFD itself", u"\uFFFD", kFffd},
      {"4-byte", u"\U00010000\U0001F600\U0010FFFF",
       "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {"mixed", u"a\u00E9\u20AC\U0001F600z", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"},
      {"lone high at start", std::u16string{kHigh, u'a', u'b'}, kFffd + "ab"},
      {"lone high in the middle", std::u16string{u'a', kHigh, u'b'}, "a" + kFffd + "b"},
      {"lone high at end", std::u16string{u'a', u'b', kHigh}, "ab" + kFffd},
      {"lone low at start", std::u16string{kLow, u'a'}, kFffd + "a"},
      {"lone low in the middle", std::u16string{u'a', kLow, u'b'}, "a" + kFffd + "b"},
      {"lone low at end", std::u16string{u'a', kLow}, "a" + kFffd},
      {"low then high", std::u16string{kLow, kHigh}, kFffd + kFffd},
      {"two highs then a low", std::u16string{kHigh, kHigh, kLow}, kFffd + "\xF0\x9F\x98\x80"},
      {"only a lone high", std::u16string{kHigh}, kFffd},
      {"pair split by a character", std::u16string{kHigh, u'x', kLow}, kFffd + "x" + kFffd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Convert(c.text), c.utf8);
  }
}

// The ASCII run is taken a few units at a time: a non-ASCII unit or a surrogate pair
// must be found wherever it falls in or across such a block.
TEST(Utf16AsUtf8, EveryPositionInALongerAsciiRun) {
  const std::u16string ascii = u"abcdefghijklmnop";
  const std::string ascii8 = "abcdefghijklmnop";
  struct Insert {
    std::u16string units;
    std::string utf8;
  };
  const Insert inserts[] = {
      {u"\u00E9", "\xC3\xA9"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {std::u16string{kHigh, kLow}, "\xF0\x9F\x98\x80"},
      {std::u16string{kHigh}, kFffd},
      {std::u16string{kLow}, kFffd},
      {u"\u00FF", "\xC3\xBF"},  // high byte zero, low byte not ASCII
      {u"\u0100", "\xC4\x80"},  // low byte ASCII, high byte not zero
  };
  for (const Insert& insert : inserts) {
    for (size_t at = 0; at <= ascii.size(); ++at) {
      SCOPED_TRACE(testing::Message() << "unit " << static_cast<int>(insert.units[0]) << " at " << at);
      const std::u16string text = ascii.substr(0, at) + insert.units + ascii.substr(at);
      EXPECT_EQ(Convert(text), ascii8.substr(0, at) + insert.utf8 + ascii8.substr(at));
    }
  }
}

}  // namespace
