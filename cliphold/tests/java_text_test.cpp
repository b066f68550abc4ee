/*
 * Checks the UTF-8/UTF-16 conversions against three tables: pairs that must convert exactly both
 * ways, UTF-16 with unpaired surrogates that utf16ToUtf8 must refuse, and malformed UTF-8 that
 * utf8ToUtf16 must refuse. Refusal is std::nullopt. Each row's name becomes its test's name and is
 * what PrintTo shows when that row fails.
 */
#include "java_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace cliphold {
namespace {

// One row converted both ways; its two forms must hold the same text.
struct TextCase {
  const char *name;
  std::u16string utf16;
  std::string utf8;
};

// Cases print as their names, which say why each row is there.
void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class BothWays : public ::testing::TestWithParam<TextCase> {};

// Checking both directions makes every row a round trip: the emoji row, for one, needs the pair
// D83D DE00 to become F0 9F 98 80 and those four bytes to become that pair again.
TEST_P(BothWays, ConvertsExactly) {
  const TextCase &c = GetParam();
  EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
  EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
}

// The generator returns the row's name as its test's name, so names must stay unique and be made
// only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, BothWays,
    ::testing::Values(
        TextCase{"Empty", u"", ""},
        TextCase{"Ascii", u"abc", "abc"},
        // Modified UTF-8 would give C0 80 here; standard UTF-8 keeps the zero byte.
        TextCase{"EmbeddedNul", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        TextCase{"TwoByteEdges", u"\u0080\u07FF", "\xC2\x80\xDF\xBF"},
        TextCase{"ThreeByteEdges", u"\u0800\uD7FF\uE000\uFFFF", "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
        // Supplementary characters are one 4-byte sequence, not two 3-byte surrogate halves.
        TextCase{"Emoji", u"\U0001F600", "\xF0\x9F\x98\x80"},
        TextCase{"SupplementaryEdges", u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        TextCase{"SupplementaryAtTheEnd", u"ab\U0001D11E", "ab\xF0\x9D\x84\x9E"}),
    [](const auto &info) { return std::string(info.param.name); });

struct Utf16Case {
  const char *name;
  std::u16string utf16;
};

void PrintTo(const Utf16Case &c, std::ostream *os) { *os << c.name; }

class Utf16WithoutUtf8Form : public ::testing::TestWithParam<Utf16Case> {};

// A surrogate is valid only as a high one (D800 to DBFF) directly followed by a low one (DC00 to
// DFFF); each row breaks that pairing in a different place.
TEST_P(Utf16WithoutUtf8Form, IsRefused) { EXPECT_EQ(utf16ToUtf8(GetParam().utf16), std::nullopt); }

INSTANTIATE_TEST_SUITE_P(
    UnpairedSurrogates, Utf16WithoutUtf8Form,
    ::testing::Values(Utf16Case{"HighAtTheEnd", u"a\xD83D"}, Utf16Case{"HighBeforeText", u"\xD83D" u"a"},
                      Utf16Case{"LowAlone", u"\xDE00"}, Utf16Case{"LowBeforeHigh", u"\xDE00\xD83D"},
                      Utf16Case{"TwoHighs", u"\xD83D\xD83D"}),
    [](const auto &info) { return std::string(info.param.name); });

struct Utf8Case {
  const char *name;
  std::string utf8;
};

void PrintTo(const Utf8Case &c, std::ostream *os) { *os << c.name; }

class MalformedUtf8 : public ::testing::TestWithParam<Utf8Case> {};

// Each row must be refused as a whole, not converted with replacement characters.
TEST_P(MalformedUtf8, IsRefused) { EXPECT_EQ(utf8ToUtf16(GetParam().utf8), std::nullopt); }

INSTANTIATE_TEST_SUITE_P(
    Bytes, MalformedUtf8,
    ::testing::Values(Utf8Case{"LoneContinuation", "a\x80"}, Utf8Case{"TruncatedTwoByte", "\xC3"},
                      Utf8Case{"TruncatedFourByte", "\xF0\x9F\x98"},
                      Utf8Case{"LeadFollowedByAscii", "\xE0" "abc"},
                      // What the JNI's modified UTF-8 makes of U+1F600 and of U+0000.
                      Utf8Case{"SurrogateHalvesOfModifiedUtf8", "\xED\xA0\xBD\xED\xB8\x80"},
                      Utf8Case{"OverlongNulOfModifiedUtf8", "\xC0\x80"},
                      Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF"}, Utf8Case{"AboveUnicode", "\xF4\x90\x80\x80"},
                      Utf8Case{"InvalidLeadF8", "\xF8\x88\x80\x80\x80"}, Utf8Case{"InvalidLeadFF", "\xFF"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cliphold
