/*
 * Converts text between UTF-16 and standard UTF-8 by decoding each code point and encoding it
 * again, refusing input that has no valid form rather than substituting characters. utf16ToUtf8
 * joins surrogate pairs itself. utf8ToUtf16 asks shapeOf for each sequence's length, lead bits and
 * minimum, checks the continuation bytes, then rejects overlong forms, encoded surrogates and
 * values past U+10FFFF before appendUtf16 writes one or two units. Both stop at the first bad unit
 * or byte and return nothing, so partial output never escapes.
 */
#include "java_text.h"

#include <cstdint>

namespace cliphold {
namespace {

// These take char32_t so UTF-16 units and decoded code points can both be tested.
bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// U+00E9 becomes 0xC3 0xA9: 0xE9 >> 6 is 3, giving 0xC3, and 0xE9 & 0x3F is 0x29, giving 0xA9.
void appendUtf8(std::string &out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// U+1F600 minus 0x10000 is 0xF600. The top ten bits, 0x3D, give 0xD83D and the low ten bits,
// 0x200, give 0xDE00.
void appendUtf16(std::u16string &out, char32_t code_point) {
  if (code_point < 0x10000) {
    out.push_back(static_cast<char16_t>(code_point));
  } else {
    code_point -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
  }
}

// Length of the sequence that starts with `lead` and the smallest code point it may
// carry (anything below is an overlong form); 0 for a byte that cannot start one.
struct SequenceShape {
  std::size_t length;
  char32_t minimum;
  char32_t lead_bits;
};

SequenceShape shapeOf(std::uint8_t lead) {
  if (lead < 0x80) return {1, 0, lead};
  if ((lead & 0xE0) == 0xC0) return {2, 0x80, static_cast<char32_t>(lead & 0x1F)};
  if ((lead & 0xF0) == 0xE0) return {3, 0x800, static_cast<char32_t>(lead & 0x0F)};
  if ((lead & 0xF8) == 0xF0) return {4, 0x10000, static_cast<char32_t>(lead & 0x07)};
  return {0, 0, 0};
}

}  // namespace

std::optional<std::string> utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (isHighSurrogate(unit)) {
      if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1])) return std::nullopt;
      char32_t low = text[++i];
      // 0xD83D followed by 0xDE00 combine to 0x10000 + (0x3D << 10) + 0x200, which is 0x1F600.
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (isLowSurrogate(unit)) {
      return std::nullopt;
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::optional<std::u16string> utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // UTF-16 never needs more units than the UTF-8 input has bytes.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const SequenceShape shape = shapeOf(static_cast<std::uint8_t>(text[i]));
    // The remaining byte count is compared instead of i + length, so a truncated sequence is
    // caught without overflow.
    if (shape.length == 0 || text.size() - i < shape.length) return std::nullopt;
    char32_t code_point = shape.lead_bits;
    for (std::size_t k = 1; k < shape.length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    // C0 80 decodes to 0, which is below the two-byte minimum of 0x80, so it is rejected as
    // overlong.
    if (code_point < shape.minimum || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF)) {
      return std::nullopt;
    }
    appendUtf16(out, code_point);
    i += shape.length;
  }
  return out;
}

}  // namespace cliphold
