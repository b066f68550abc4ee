// CefString's conversions.
#include "include/internal/cef_string.h"

#include "runtime/utf_convert.h"

std::string CefStringUTF16::ToString() const {
  std::string out;
  cef_standin::Utf16ToUtf8(c_str(), length(), &out);
  return out;
}

// Returns false when the input held ill-formed UTF-8, yet the string still takes the decoded text
// with U+FFFD substitutions.
bool CefStringUTF16::FromString(const std::string& str) {
  return cef_string_utf8_to_utf16(str.data(), str.size(), &string_) != 0;
}

// A null src clears the string and counts as success.
bool CefStringUTF16::FromString(const char_type* src, size_t src_len, bool /*copy*/) {
  if (!src) {
    clear();
    return true;
  }
  // Copied first: `src` may point into this string.
  cef_string_utf16_t copy = {};
  // If allocation fails, the old contents are left untouched.
  if (!cef_string_utf16_set(src, src_len, &copy, 1)) return false;
  cef_string_utf16_clear(&string_);
  string_ = copy;
  return true;
}

std::wstring CefStringUTF16::ToWString() const {
  if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
    // With a 16-bit wchar_t the units are copied unchanged, surrogates included.
    return std::wstring(c_str(), c_str() + length());
  } else {
    std::u32string utf32;
    cef_standin::Utf16ToUtf32(c_str(), length(), &utf32);
    // Each code point is narrowed into wchar_t, which is 32 bits wide on this branch.
    return std::wstring(utf32.begin(), utf32.end());
  }
}

bool CefStringUTF16::FromWString(const std::wstring& str) {
  if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
    return FromString16(std::u16string(str.begin(), str.end()));
  } else {
    std::u32string utf32(str.begin(), str.end());
    std::u16string utf16;
    const bool all_valid = cef_standin::Utf32ToUtf16(utf32.data(), utf32.size(), &utf16);
    // Stored even when invalid; the flag only reports it.
    FromString16(utf16);
    return all_valid;
  }
}

bool CefStringUTF16::FromASCII(const char* str) {
  // Cleared first, so rejected input leaves the string empty; null input is accepted as empty.
  clear();
  if (!str) return true;
  std::u16string ascii;
  for (const char* p = str; *p; ++p) {
    // Any byte above 0x7F, for example 0xC3, rejects the whole string.
    if (static_cast<unsigned char>(*p) > 0x7F) return false;
    ascii.push_back(static_cast<char16_t>(*p));
  }
  return FromString16(ascii);
}
