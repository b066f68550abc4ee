/*
 * Converts text between UTF-8, UTF-16 and UTF-32, turning each ill-formed piece into U+FFFD and
 * reporting whether any replacement happened. Each public function loops over its input with a
 * decoder that reads one code point and advances a position: DecodeUtf8 or DecodeUtf16, while
 * UTF-32 input is checked inline. It then hands that code point to an encoder: PutUtf16,
 * AppendUtf16 or AppendUtf8. The decoders set a valid flag per code point, which the loops AND
 * into the result.
 */
#include "runtime/utf_convert.h"

#include <cstdint>

namespace cef_standin {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Trail bytes have the bit form 10xxxxxx.
bool IsTrail(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Decodes one code point at |pos|; on an ill-formed sequence answers U+FFFD and advances
// past its maximal subpart only (at least one byte).
char32_t DecodeUtf8(const uint8_t* s, size_t length, size_t* pos, bool* valid) {
  const uint8_t lead = s[*pos];
  *valid = true;
  if (lead < 0x80) {
    ++*pos;
    return lead;
  }
  size_t count;
  char32_t cp;
  // lo and hi narrow only the first trail byte; the later trail bytes take the full 0x80..0xBF
  // range through IsTrail.
  uint8_t lo = 0x80, hi = 0xBF;  // range of the first trail byte
  // C0 and C1 could only start overlong two-byte forms, and F5..FF or a stray trail byte start no
  // sequence at all, so all of them reach the else branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 2;
    cp = lead & 0x0F;
    // Example ED A0 80: A0 is above 0x9F, so only ED is consumed, as one U+FFFD; A0 and 80 then
    // fail as leads, giving three in all.
    if (lead == 0xE0) lo = 0xA0;  // no overlong forms
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;  // no overlong forms
    if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    ++*pos;
    *valid = false;
    return kReplacement;
  }
  // Example E2 82 AC: cp starts at 0x2, becomes 0x82 after the first trail byte, then 0x20AC, and
  // pos moves past the third byte.
  size_t i = *pos + 1;
  for (size_t n = 0; n < count; ++n, ++i) {
    const bool in_range = n == 0 ? (i < length && s[i] >= lo && s[i] <= hi)
                                 : (i < length && IsTrail(s[i]));
    if (!in_range) {
      *pos = i;  // the lead and the trail bytes accepted so far form the maximal subpart
      *valid = false;
      return kReplacement;
    }
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  *pos = i;
  return cp;
}

// `put` takes one UTF-16 unit.
template <typename Put>
void PutUtf16(char32_t cp, Put& put) {
  // Example U+1F600: minus 0x10000 gives 0xF600; its top ten bits, 0x3D, give D83D and its low ten
  // bits, 0x200, give DE00.
  if (cp < 0x10000) {
    put(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    put(static_cast<char16_t>(0xD800 + (cp >> 10)));
    put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void AppendUtf16(char32_t cp, std::u16string* out) {
  auto put = [out](char16_t unit) { out->push_back(unit); };
  PutUtf16(cp, put);
}

void AppendUtf8(char32_t cp, std::string* out) {
  // Example U+20AC takes the three-byte branch and gives E2, 82, AC.
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsLeadSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsTrailSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Decodes one code point of UTF-16 at |pos|; an unpaired surrogate gives U+FFFD.
char32_t DecodeUtf16(const char16_t* s, size_t length, size_t* pos, bool* valid) {
  const char32_t unit = s[*pos];
  ++*pos;
  *valid = true;
  // Example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lead at the end, or before
  // a non-trail unit, falls through and consumes only itself.
  if (IsLeadSurrogate(unit) && *pos < length && IsTrailSurrogate(s[*pos])) {
    const char32_t trail = s[*pos];
    ++*pos;
    return 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
  }
  if (IsLeadSurrogate(unit) || IsTrailSurrogate(unit)) {
    *valid = false;
    return kReplacement;
  }
  return unit;
}

}  // namespace

bool Utf8ToUtf16(const char* src, size_t length, std::u16string* out) {
  out->clear();
  // Each input byte yields at most one UTF-16 unit, so length is an upper bound for the output.
  out->reserve(length);
  const auto* s = reinterpret_cast<const uint8_t*>(src);
  bool all_valid = true;
  for (size_t pos = 0; pos < length;) {
    bool valid;
    AppendUtf16(DecodeUtf8(s, length, &pos, &valid), out);
    all_valid = all_valid && valid;
  }
  return all_valid;
}

size_t Utf8ToUtf16(const char* src, size_t length, char16_t* out, bool* all_valid) {
  const auto* s = reinterpret_cast<const uint8_t*>(src);
  char16_t* const start = out;
  // Writes through the caller's buffer with no bound check; the room for length units follows from
  // the same one-unit-per-byte rule.
  auto put = [&out](char16_t unit) { *out++ = unit; };
  *all_valid = true;
  for (size_t pos = 0; pos < length;) {
    bool valid;
    PutUtf16(DecodeUtf8(s, length, &pos, &valid), put);
    *all_valid = *all_valid && valid;
  }
  return static_cast<size_t>(out - start);
}

bool Utf16ToUtf8(const char16_t* src, size_t length, std::string* out) {
  out->clear();
  // Only a starting capacity: one unit can give up to three bytes, and a surrogate pair gives
  // four.
  out->reserve(length);
  bool all_valid = true;
  for (size_t pos = 0; pos < length;) {
    bool valid;
    AppendUtf8(DecodeUtf16(src, length, &pos, &valid), out);
    all_valid = all_valid && valid;
  }
  return all_valid;
}

bool Utf32ToUtf16(const char32_t* src, size_t length, std::u16string* out) {
  out->clear();
  out->reserve(length);
  bool all_valid = true;
  for (size_t i = 0; i < length; ++i) {
    char32_t cp = src[i];
    // Checked here because code points arrive directly, with no decoder to flag them.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      cp = kReplacement;
      all_valid = false;
    }
    AppendUtf16(cp, out);
  }
  return all_valid;
}

bool Utf16ToUtf32(const char16_t* src, size_t length, std::u32string* out) {
  out->clear();
  out->reserve(length);
  bool all_valid = true;
  for (size_t pos = 0; pos < length;) {
    bool valid;
    // Pairs are joined and lone surrogates become U+FFFD, so out can be shorter than length.
    out->push_back(DecodeUtf16(src, length, &pos, &valid));
    all_valid = all_valid && valid;
  }
  return all_valid;
}

}  // namespace cef_standin
