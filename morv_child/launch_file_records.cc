#include "morv_child/launch_file_records.h"

#include <limits>
#include <optional>

namespace {

// White space as the "C" locale's isspace sees it; formatted integer input skips it.
bool IsFormattedInputSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parses an options value at `pos` like `std::istream >> int32_t`: skips white
// space, takes an optional sign and at least one digit, and stops before the first
// byte that cannot continue the number. Advances `pos` past what it consumed.
std::optional<int32_t> ReadOptions(std::string_view bytes, std::size_t& pos) {
  while (pos < bytes.size() && IsFormattedInputSpace(bytes[pos])) ++pos;
  bool negative = false;
  if (pos < bytes.size() && (bytes[pos] == '+' || bytes[pos] == '-')) {
    negative = bytes[pos] == '-';
    ++pos;
  }
  if (pos >= bytes.size() || !IsDigit(bytes[pos])) return std::nullopt;
  // Accumulate the magnitude in 64 bits, capped just above what an int32 can take.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  bool overflow = false;
  while (pos < bytes.size() && IsDigit(bytes[pos])) {
    magnitude = magnitude * 10 + (bytes[pos] - '0');
    if (magnitude > kLimit) {
      overflow = true;
      magnitude = kLimit;
    }
    ++pos;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (overflow || value > std::numeric_limits<int32_t>::max() ||
      value < std::numeric_limits<int32_t>::min()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

}  // namespace

std::vector<SchemeRecord> ReadSchemeRecords(std::string_view bytes) {
  std::vector<SchemeRecord> records;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t name_start = pos;
    while (pos < bytes.size() && pos - name_start < kMaxSchemeNameBytes && bytes[pos] != ',') {
      ++pos;
    }
    // No "," within reach: either the file ended inside the name (no options can
    // follow) or the name is too long. Both end the file here.
    if (pos >= bytes.size() || bytes[pos] != ',') break;
    std::string_view name = bytes.substr(name_start, pos - name_start);
    ++pos;  // the "," belongs to no name
    if (name.empty()) break;
    const std::optional<int32_t> options = ReadOptions(bytes, pos);
    if (!options) break;
    records.push_back(SchemeRecord{std::string(name), *options});
  }
  return records;
}

std::string TextModeLineBreaks(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(bytes[i]);
  }
  return text;
}

std::string ComposeTempFilePath(std::string_view temp_dir, char separator,
                                uint32_t parent_pid, std::string_view name) {
  std::string path(temp_dir);
  path += separator;
  path += "morv-p";
  path += std::to_string(parent_pid);
  path += '_';
  path += name;
  path += ".tmp";
  return path;
}
