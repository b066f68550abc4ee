/*
 * The Windows side of the platform calls, working in UTF-16 and converting at the edges. UTF-8
 * paths are widened before CreateFileW, and the temporary directory is narrowed back to UTF-8. The
 * parent id comes from a snapshot of all processes.
 */
#include <windows.h>
#include <tlhelp32.h>

#include "morv_child/child_platform.h"
#include "morv_child/launch_file_records.h"

namespace {

// GetTempPathW's classic buffer: MAX_PATH UTF-16 units.
constexpr DWORD kTempPathBufferUnits = 260;

std::wstring WideFromUtf8(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  // The first call, with no buffer, only measures; the second fills a string of exactly that many
  // units.
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                        nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
  return wide;
}

std::string Utf8FromWide(const wchar_t* wide, int units) {
  if (units <= 0) return std::string();
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

}  // namespace

uint32_t ParentProcessId() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  const DWORD self = GetCurrentProcessId();
  DWORD parent = 0;
  PROCESSENTRY32W entry;
  // Process32FirstW requires dwSize to be set to the structure's size.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) {
      parent = entry.th32ParentProcessID;
      break;
    }
  }
  CloseHandle(snapshot);
  // Stays 0 when this process was not found in the snapshot.
  return parent;
}

std::string PlatformTempDirectory() {
  wchar_t buffer[kTempPathBufferUnits];
  const DWORD units = GetTempPathW(kTempPathBufferUnits, buffer);
  // 0 is failure; a value above the buffer size is the size it would have needed.
  if (units == 0 || units > kTempPathBufferUnits) return std::string();
  // On success, units is the length without the terminating null and at most 260, so the cast is
  // exact.
  return Utf8FromWide(buffer, static_cast<int>(units));
}

std::optional<std::string> ReadTextFileShared(const std::string& utf8_path) {
  const std::wstring path = WideFromUtf8(utf8_path);
  // An empty path, including one whose conversion failed, opens nothing.
  if (path.empty()) return std::nullopt;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  DWORD read = 0;
  // The loop ends at end of file (read is 0) or on a failed read; the bytes read until then are
  // kept.
  while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) {
    bytes.append(chunk, read);
  }
  CloseHandle(file);
  // The line breaks are then changed the way text mode would change them.
  return TextModeLineBreaks(bytes);
}
