/*
 * Tests CefString conversions between UTF-8, UTF-16 and the platform's wide strings. It also
 * covers replacing ill-formed input with U+FFFD, ASCII-only loading, comparison by UTF-16 units,
 * the C conversion functions, and the ownership of copies and moves. Each TEST stands alone and
 * shares no state with the others.
 */
#include <gtest/gtest.h>

#include "include/internal/cef_string.h"
#include "include/internal/cef_string_types.h"

namespace {

TEST(CefString, ConvertsBetweenUtf8AndUtf16) {
  const CefString from_utf8(std::string("gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80"));
  EXPECT_EQ(from_utf8.ToString16(), u"gr\u00FC\u00DF \U0001F600");
  EXPECT_EQ(from_utf8.length(), 7u);  // UTF-16 units: the emoji takes two
  EXPECT_EQ(from_utf8.ToString(), "gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80");
  EXPECT_EQ(CefString(u"x\U0001F600").ToString(), "x\xF0\x9F\x98\x80");
  EXPECT_EQ(CefString("ascii").ToString(), "ascii");
}

TEST(CefString, IllFormedInputIsReplacedNotDropped) {
  // The literal is split so that b is not read as part of the \xFF hex escape; the single bad byte
  // becomes one U+FFFD between a and b.
  EXPECT_EQ(CefString(std::string("a\xFF" "b")).ToString16(), u"a\uFFFDb");
  EXPECT_EQ(CefString(std::u16string(1, char16_t(0xD800))).ToString(), "\xEF\xBF\xBD");
}

TEST(CefString, WideFormMatchesThePlatformsWcharT) {
  const CefString text(u"\U0001F600");
  const std::wstring wide = text.ToWString();
  // A two-byte wchar_t needs a surrogate pair for U+1F600, while a four-byte wchar_t holds it as
  // one unit.
  EXPECT_EQ(wide.size(), sizeof(wchar_t) == 2 ? 2u : 1u);
  CefString back;
  back.FromWString(wide);
  EXPECT_EQ(back, text);
}

TEST(CefString, FromAsciiRefusesOtherBytes) {
  CefString text;
  EXPECT_TRUE(text.FromASCII("plain"));
  EXPECT_EQ(text.ToString(), "plain");
  EXPECT_FALSE(text.FromASCII("caf\xC3\xA9"));
  // The refused input leaves the string empty rather than partly filled.
  EXPECT_TRUE(text.empty());
}

TEST(CefString, ComparesByUtf16Units) {
  EXPECT_EQ(CefString("abc"), CefString(u"abc"));
  EXPECT_NE(CefString("abc"), CefString("abd"));
  EXPECT_LT(CefString("ab"), CefString("abc"));
  // A null char pointer is taken as an empty string.
  const CefString null_pointer(static_cast<const char*>(nullptr));
  EXPECT_TRUE(null_pointer.empty());
}

// The C functions fill a CefString in place and agree with its own conversions.
TEST(CefString, CConversionsFillTheStringInPlace) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
    bool well_formed;
  };
  const Case cases[] = {
      {"empty", "", u"", true},
      {"ascii", "plain", u"plain", true},
      {"2-, 3- and 4-byte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600", true},
      {"NUL inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
      {"bad lead byte", "a\xFF" "b", u"a\uFFFDb", false},
      {"cut at the end", "a\xE2\x82", u"a\uFFFD", false},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting non-empty shows that the conversion replaces the contents instead of appending to
    // them.
    CefString text("previous contents");
    EXPECT_EQ(cef_string_utf8_to_utf16(c.utf8.data(), c.utf8.size(), text.GetWritableStruct()),
              c.well_formed ? 1 : 0);
    EXPECT_EQ(text.ToString16(), c.utf16);
    EXPECT_EQ(text.c_str()[text.length()], u'\0');
    EXPECT_EQ(text, CefString(c.utf8));

    // Ill-formed input has no UTF-16 form that converts back to the same bytes, so the reverse
    // direction is skipped.
    if (!c.well_formed) continue;
    cef_string_utf8_t utf8 = {};
    EXPECT_EQ(cef_string_utf16_to_utf8(c.utf16.data(), c.utf16.size(), &utf8), 1);
    EXPECT_EQ(std::string(utf8.str ? utf8.str : "", utf8.length), c.utf8);
    cef_string_utf8_clear(&utf8);
    EXPECT_EQ(utf8.str, nullptr);
  }
  cef_string_utf8_t lone = {};
  const char16_t high = 0xD800;
  // Answers 0 for the lone surrogate yet still writes the replacement.
  EXPECT_EQ(cef_string_utf16_to_utf8(&high, 1, &lone), 0);
  EXPECT_EQ(std::string(lone.str, lone.length), "\xEF\xBF\xBD");
  cef_string_utf8_clear(&lone);
}

TEST(CefString, CopiesAndMovesOwnTheirCharacters) {
  CefString original("text");
  CefString copy(original);
  EXPECT_NE(copy.c_str(), original.c_str());
  CefString moved(std::move(copy));
  EXPECT_EQ(moved, original);
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
  EXPECT_EQ(copy.c_str()[0], u'\0');
  const CefString& same = moved;
  moved = same;
  EXPECT_EQ(moved.ToString(), "text");
  // Reads from the string's own buffer with copy set; the "ex" result shows the source is read
  // before the old characters are released.
  moved.FromString(moved.c_str() + 1, 2, true);  // from its own characters
  EXPECT_EQ(moved.ToString(), "ex");
}

}  // namespace
