#include "morv_child/launch_file_records.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

bool operator==(const SchemeRecord& a, const SchemeRecord& b) {
  return a.name == b.name && a.options == b.options;
}

void PrintTo(const SchemeRecord& r, std::ostream* os) {
  *os << "{\"" << r.name << "\" (" << r.name.size() << " bytes), " << r.options << "}";
}

namespace {

struct RecordCase {
  const char* why;
  std::string bytes;
  std::vector<SchemeRecord> expected;
};

std::string Bytes(std::size_t n, char c) { return std::string(n, c); }

std::vector<RecordCase> RecordCases() {
  return {
      {"one record without trailing bytes", "alpha,5", {{"alpha", 5}}},
      {"records follow each other directly", "alpha,5beta,67", {{"alpha", 5}, {"beta", 67}}},
      {"a line break becomes the first byte of the next name",
       "alpha,5\nbeta,6",
       {{"alpha", 5}, {"\nbeta", 6}}},
      {"a line break after the last record is a malformed record, not registered",
       "alpha,5\n",
       {{"alpha", 5}}},
      {"a name of 511 bytes followed by a comma is read whole",
       Bytes(511, 'n') + ",3",
       {{Bytes(511, 'n'), 3}}},
      {"a name of 512 bytes is malformed; earlier records stay",
       "a,1" + Bytes(512, 'n') + ",3",
       {{"a", 1}}},
      {"a name of 511 bytes at the end of the file is malformed", Bytes(511, 'n'), {}},
      {"missing options after the comma", "alpha,", {}},
      {"options that are not a number end the file", "a,1b,x", {{"a", 1}}},
      {"a lone sign is not a number", "a,-", {}},
      {"minus one passes through", "a,-1", {{"a", -1}}},
      {"plus sign and leading white space are accepted", "a, \t+7", {{"a", 7}}},
      {"int32 extremes", "a,2147483647b,-2147483648", {{"a", 2147483647}, {"b", -2147483647 - 1}}},
      {"int32 overflow is malformed", "a,1b,2147483648", {{"a", 1}}},
      {"int32 underflow is malformed", "a,1b,-2147483649", {{"a", 1}}},
      {"a very long number is malformed, not wrapped", "a,99999999999999999999999", {}},
      {"the number stops before the first byte that cannot continue it",
       "a,0x10,2",
       {{"a", 0}, {"x10", 2}}},
      {"the empty file has no records", "", {}},
      {"an empty name stops reading", ",5a,1", {}},
      {"a name may hold any byte but the comma", std::string("s\0\xC3\xA9 ", 5) + ",1",
       {{std::string("s\0\xC3\xA9 ", 5), 1}}},
  };
}

TEST(ReadSchemeRecords, TableOfFiles) {
  for (const RecordCase& c : RecordCases()) {
    EXPECT_EQ(ReadSchemeRecords(c.bytes), c.expected) << c.why;
  }
}

TEST(ReadSchemeRecords, CrLfSeparatedRecordsReadInTextMode) {
  // On Windows the file is read in text mode: the pair becomes one line feed, which
  // begins the next name just as a lone line feed does.
  const std::string file = "alpha,5\r\nbeta,6\r\ngamma,7";
  EXPECT_EQ(ReadSchemeRecords(TextModeLineBreaks(file)),
            (std::vector<SchemeRecord>{{"alpha", 5}, {"\nbeta", 6}, {"\ngamma", 7}}));
}

TEST(TextModeLineBreaks, OnlyCarriageReturnsBeforeLineFeedsGo) {
  EXPECT_EQ(TextModeLineBreaks("a\r\nb"), "a\nb");
  EXPECT_EQ(TextModeLineBreaks("a\rb\r"), "a\rb\r");
  EXPECT_EQ(TextModeLineBreaks("\r\r\n\n"), "\r\n\n");
  EXPECT_EQ(TextModeLineBreaks(""), "");
}

TEST(ComposeTempFilePath, Table) {
  struct {
    const char* why;
    const char* dir;
    char separator;
    uint32_t pid;
    const char* expected;
  } cases[] = {
      {"Windows directory without trailing separator", "C:\\T", '\\', 4242,
       "C:\\T\\morv-p4242_scheme.tmp"},
      {"GetTempPathW's trailing backslash gives two in a row", "C:\\Users\\x\\Temp\\", '\\', 7,
       "C:\\Users\\x\\Temp\\\\morv-p7_scheme.tmp"},
      {"parent not found", "C:\\T", '\\', 0, "C:\\T\\morv-p0_scheme.tmp"},
      {"the id is unsigned, not a negative number", "/tmp", '/', 4294967295u,
       "/tmp/morv-p4294967295_scheme.tmp"},
      {"an empty directory still gets the separator", "", '\\', 12, "\\morv-p12_scheme.tmp"},
      {"non-ASCII directory bytes are kept", "/tmp/\xC3\xA9t\xC3\xA9", '/', 3,
       "/tmp/\xC3\xA9t\xC3\xA9/morv-p3_scheme.tmp"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComposeTempFilePath(c.dir, c.separator, c.pid, "scheme"), c.expected) << c.why;
  }
}

}  // namespace
