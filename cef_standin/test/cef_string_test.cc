#include <gtest/gtest.h>

#include "include/internal/cef_string.h"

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
  EXPECT_EQ(CefString(std::string("a\xFF" "b")).ToString16(), u"a\uFFFDb");
  EXPECT_EQ(CefString(std::u16string(1, char16_t(0xD800))).ToString(), "\xEF\xBF\xBD");
}

TEST(CefString, WideFormMatchesThePlatformsWcharT) {
  const CefString text(u"\U0001F600");
  const std::wstring wide = text.ToWString();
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
  EXPECT_TRUE(text.empty());
}

TEST(CefString, ComparesByUtf16Units) {
  EXPECT_EQ(CefString("abc"), CefString(u"abc"));
  EXPECT_NE(CefString("abc"), CefString("abd"));
  EXPECT_LT(CefString("ab"), CefString("abc"));
  const CefString null_pointer(static_cast<const char*>(nullptr));
  EXPECT_TRUE(null_pointer.empty());
}

}  // namespace
