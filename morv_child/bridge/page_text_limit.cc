#include "morv_child/bridge/page_text_limit.h"

#include <cstring>

namespace {

bool IsTrail(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The bytes one well-formed sequence starting with `lead` takes after it, and the range
// of its first trail byte (which rules out overlong forms, surrogates and code points
// above U+10FFFF); 0 for a byte that starts no sequence.
struct LeadByte {
  size_t trail_count = 0;
  uint8_t first_low = 0x80;
  uint8_t first_high = 0xBF;
};

LeadByte ReadLead(uint8_t lead) {
  LeadByte read;
  if (lead >= 0xC2 && lead <= 0xDF) {
    read.trail_count = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    read.trail_count = 2;
    if (lead == 0xE0) read.first_low = 0xA0;
    if (lead == 0xED) read.first_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    read.trail_count = 3;
    if (lead == 0xF0) read.first_low = 0x90;
    if (lead == 0xF4) read.first_high = 0x8F;
  }
  return read;
}

}  // namespace

bool PageStringFits(uint64_t utf16_length) { return utf16_length <= kMaxPageStringLength; }

uint64_t Utf16LengthOfUtf8(const uint8_t* bytes, size_t length) {
  uint64_t units = 0;
  size_t at = 0;
  while (at < length) {
    // Runs of ASCII, eight bytes at a time: texts this long are mostly plain.
    uint64_t eight;
    if (length - at >= sizeof eight) {
      std::memcpy(&eight, bytes + at, sizeof eight);
      if ((eight & 0x8080808080808080u) == 0) {
        units += sizeof eight;
        at += sizeof eight;
        continue;
      }
    }
    const uint8_t lead = bytes[at++];
    if (lead < 0x80) {
      ++units;
      continue;
    }
    const LeadByte read = ReadLead(lead);
    size_t taken = 0;
    while (taken < read.trail_count && at < length) {
      const uint8_t byte = bytes[at];
      const bool fits = taken == 0 ? byte >= read.first_low && byte <= read.first_high
                                   : IsTrail(byte);
      if (!fits) break;
      ++taken;
      ++at;
    }
    // A complete four-byte sequence is a surrogate pair; anything else one unit (the
    // character, or U+FFFD for the maximal part of an ill-formed sequence).
    units += read.trail_count == 3 && taken == 3 ? 2 : 1;
  }
  return units;
}

bool Utf8FitsUtf16Limit(const uint8_t* bytes, size_t length, uint64_t max_units) {
  if (length <= max_units) return true;
  return Utf16LengthOfUtf8(bytes, length) <= max_units;
}

bool Utf8FitsPageString(const uint8_t* bytes, size_t length) {
  return Utf8FitsUtf16Limit(bytes, length, kMaxPageStringLength);
}
