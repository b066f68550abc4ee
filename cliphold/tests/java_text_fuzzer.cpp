// Any bytes that convert to UTF-16 must convert back to the same bytes, and any UTF-16
// text that converts to UTF-8 must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "java_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  if (auto utf16 = cliphold::utf8ToUtf16(bytes)) {
    if (cliphold::utf16ToUtf8(*utf16) != bytes) std::abort();
  }
  std::u16string units;
  for (std::size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  if (auto utf8 = cliphold::utf16ToUtf8(units)) {
    if (cliphold::utf8ToUtf16(*utf8) != units) std::abort();
  }
  return 0;
}
