// The launch file that the host's browser process leaves in the temporary directory:
// its name and its scheme records. Plain data in, plain data out, so every rule here
// is tested without a file system or CEF.
#ifndef MORV_CHILD_LAUNCH_FILE_RECORDS_H_
#define MORV_CHILD_LAUNCH_FILE_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A scheme name is at most this many bytes; a longer one makes the file malformed.
inline constexpr std::size_t kMaxSchemeNameBytes = 511;

struct SchemeRecord {
  std::string name;  // 1 to kMaxSchemeNameBytes bytes, never containing ','
  int32_t options;   // CefSchemeRegistrar option bits, passed on unchanged
};

// Reads the records of a launch file, in file order: a name up to the next ",",
// then a decimal options value as formatted integer input reads it; the next name
// begins right after the last digit. Reading stops at the first record that does
// not parse (a name of kMaxSchemeNameBytes bytes without a following ",", missing or
// non-numeric options, options outside the signed 32-bit range); that record is
// malformed and is NOT returned, only the records before it. A line break after the
// last record therefore yields nothing extra: it is the name of a record without
// options.
std::vector<SchemeRecord> ReadSchemeRecords(std::string_view bytes);

// What reading a file in the Windows C runtime's text mode does to its line breaks:
// every carriage return that is followed by a line feed is dropped.
std::string TextModeLineBreaks(std::string_view bytes);

// <temp_dir><separator>morv-p<parent_pid>_<name>.tmp. The separator is appended
// whatever temp_dir ends with, exactly as the host composes the same name.
std::string ComposeTempFilePath(std::string_view temp_dir, char separator,
                                uint32_t parent_pid, std::string_view name);

#endif  // MORV_CHILD_LAUNCH_FILE_RECORDS_H_
