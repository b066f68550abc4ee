// What the subprocess needs from the operating system, and nothing more.
#ifndef MORV_CHILD_CHILD_PLATFORM_H_
#define MORV_CHILD_CHILD_PLATFORM_H_

#include <cstdint>
#include <optional>
#include <string>

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Id of the process that created this one; 0 when it cannot be found.
uint32_t ParentProcessId();

// The platform's temporary directory as UTF-8, as the platform gives it (on Windows with
// its trailing backslash); empty when there is none.
std::string PlatformTempDirectory();

// The whole file at a UTF-8 path, read as the platform's text mode reads it, opened
// without keeping others from reading or writing it. Nothing when it cannot be opened.
std::optional<std::string> ReadTextFileShared(const std::string& utf8_path);

#endif  // MORV_CHILD_CHILD_PLATFORM_H_
