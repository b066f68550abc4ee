#include "morv_child/bridge/utf16_to_utf8.h"

#include <cstring>

namespace {

constexpr size_t kBlock = 4;  // UTF-16 units tested at once for ASCII
constexpr uint64_t kNonAsciiBits = 0xFF80FF80FF80FF80ull;

bool IsLeadSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsTrailSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether the kBlock units at `text` are all ASCII. Each unit keeps its own 16 bits in
// the loaded word whatever the byte order, and every unit gets the same mask, 0xFF80.
bool BlockIsAscii(const char16_t* text) {
  uint64_t units;
  std::memcpy(&units, text, sizeof(units));
  return (units & kNonAsciiBits) == 0;
}

}  // namespace

uint64_t Utf8LengthOfUtf16(const char16_t* text, size_t length) {
  uint64_t bytes = 0;
  size_t i = 0;
  while (i < length) {
    if (length - i >= kBlock && BlockIsAscii(text + i)) {
      bytes += kBlock;
      i += kBlock;
      continue;
    }
    const char16_t unit = text[i++];
    if (unit < 0x80) {
      bytes += 1;
    } else if (unit < 0x800) {
      bytes += 2;
    } else if (IsLeadSurrogate(unit) && i < length && IsTrailSurrogate(text[i])) {
      bytes += 4;
      ++i;
    } else {
      bytes += 3;  // any other unit, and an unpaired surrogate as U+FFFD
    }
  }
  return bytes;
}

uint8_t* WriteUtf16AsUtf8(const char16_t* text, size_t length, uint8_t* out) {
  size_t i = 0;
  while (i < length) {
    if (length - i >= kBlock && BlockIsAscii(text + i)) {
      for (size_t k = 0; k < kBlock; ++k) out[k] = static_cast<uint8_t>(text[i + k]);
      out += kBlock;
      i += kBlock;
      continue;
    }
    char32_t code = text[i++];
    if (IsLeadSurrogate(static_cast<char16_t>(code)) && i < length &&
        IsTrailSurrogate(text[i])) {
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(text[i]) - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      *out++ = static_cast<uint8_t>(code);
    } else if (code < 0x800) {
      *out++ = static_cast<uint8_t>(0xC0 | (code >> 6));
      *out++ = static_cast<uint8_t>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *out++ = static_cast<uint8_t>(0xE0 | (code >> 12));
      *out++ = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
      *out++ = static_cast<uint8_t>(0x80 | (code & 0x3F));
    } else {
      *out++ = static_cast<uint8_t>(0xF0 | (code >> 18));
      *out++ = static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F));
      *out++ = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
      *out++ = static_cast<uint8_t>(0x80 | (code & 0x3F));
    }
  }
  return out;
}
