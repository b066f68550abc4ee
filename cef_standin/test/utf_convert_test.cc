/*
 * Checks the UTF conversion helpers, which fill the output even for bad input and return whether
 * the input was well formed. Ill-formed UTF-8 becomes U+FFFD once per maximal subpart. A truncated
 * but otherwise valid prefix is one replacement. Bytes that can never start or continue a valid
 * sequence, such as overlong leads, surrogate encodings and values past U+10FFFF, are replaced one
 * by one. Unpaired UTF-16 surrogates and out-of-range UTF-32 values likewise become U+FFFD.
 */
#include "runtime/utf_convert.h"

#include <gtest/gtest.h>

namespace cef_standin {
namespace {

struct Utf8Case {
  const char* why;
  std::string input;
  std::u16string expected;
  bool well_formed;
};

TEST(Utf8ToUtf16, ReplacesEachMaximalIllFormedSubpart) {
  const Utf8Case cases[] = {
      {"ascii", "abc", u"abc", true},
      {"two, three and four byte forms", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       u"\u00E9\u20AC\U0001F600", true},
      {"lone continuation byte", "a\x80z", u"a\uFFFDz", false},
      {"truncated three-byte form is one subpart", "\xE2\x82z", u"\uFFFDz", false},
      {"truncated at end of input", "a\xF0\x9F\x98", u"a\uFFFD", false},
      {"overlong two-byte form: each byte", "\xC0\xAF", u"\uFFFD\uFFFD", false},
      {"overlong three-byte form: lead then each trail", "\xE0\x80\xAF",
       u"\uFFFD\uFFFD\uFFFD", false},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"invalid lead bytes", "\xFE\xFF", u"\uFFFD\uFFFD", false},
      {"embedded NUL is kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
  };
  for (const auto& c : cases) {
    std::u16string out;
    // The output is compared as well as the return value, because a false return still yields a
    // string with every bad part replaced.
    EXPECT_EQ(Utf8ToUtf16(c.input.data(), c.input.size(), &out), c.well_formed) << c.why;
    EXPECT_EQ(out, c.expected) << c.why;
  }
}

TEST(Utf16ToUtf8, UnpairedSurrogatesBecomeReplacementCharacters) {
  struct Case {
    const char* why;
    std::u16string input;
    std::string expected;
    bool well_formed;
  } const cases[] = {
      {"pair", u"\U0001F600", "\xF0\x9F\x98\x80", true},
      {"lone lead", std::u16string(1, char16_t(0xD83D)) + u"x", "\xEF\xBF\xBDx", false},
      {"lone trail", std::u16string(1, char16_t(0xDE00)), "\xEF\xBF\xBD", false},
      {"trail before lead", std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
       "\xEF\xBF\xBD\xEF\xBF\xBD", false},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(Utf16ToUtf8(c.input.data(), c.input.size(), &out), c.well_formed) << c.why;
    EXPECT_EQ(out, c.expected) << c.why;
  }
}

TEST(Utf32, RoundTripsThroughUtf16AndRejectsSurrogates) {
  const std::u32string text = U"a\u00E9\U0001F600";
  std::u16string utf16;
  EXPECT_TRUE(Utf32ToUtf16(text.data(), text.size(), &utf16));
  std::u32string back;
  EXPECT_TRUE(Utf16ToUtf32(utf16.data(), utf16.size(), &back));
  EXPECT_EQ(back, text);
  const char32_t bad[] = {0xD800, 0x110000};
  // 0xD800 is a surrogate and 0x110000 lies past U+10FFFF, so each becomes one U+FFFD and the call
  // returns false. The earlier text in utf16 is replaced, not appended to.
  EXPECT_FALSE(Utf32ToUtf16(bad, 2, &utf16));
  EXPECT_EQ(utf16, u"\uFFFD\uFFFD");
}

}  // namespace
}  // namespace cef_standin
