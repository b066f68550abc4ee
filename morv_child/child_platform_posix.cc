/*
 * The POSIX side of the platform calls.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "morv_child/child_platform.h"

uint32_t ParentProcessId() { return static_cast<uint32_t>(getppid()); }

std::string PlatformTempDirectory() {
  std::error_code error;
  const std::filesystem::path dir = std::filesystem::temp_directory_path(error);
  // The error_code overload reports failure instead of throwing; a failure gives the empty string.
  return error ? std::string() : dir.string();
}

std::optional<std::string> ReadTextFileShared(const std::string& utf8_path) {
  // Binary mode: on POSIX, text mode changes nothing, so these are the bytes text mode would read.
  std::ifstream file(utf8_path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
