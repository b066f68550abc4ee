// CefString's conversions.
#include "include/internal/cef_string.h"

#include "runtime/utf_convert.h"

std::string CefStringUTF16::ToString() const {
  std::string out;
  cef_standin::Utf16ToUtf8(value_.data(), value_.size(), &out);
  return out;
}

bool CefStringUTF16::FromString(const std::string& str) {
  return cef_standin::Utf8ToUtf16(str.data(), str.size(), &value_);
}

bool CefStringUTF16::FromString(const char_type* src, size_t src_len, bool /*copy*/) {
  if (!src) {
    value_.clear();
    return true;
  }
  value_.assign(src, src_len);
  return true;
}

std::wstring CefStringUTF16::ToWString() const {
  if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
    return std::wstring(value_.begin(), value_.end());
  } else {
    std::u32string utf32;
    cef_standin::Utf16ToUtf32(value_.data(), value_.size(), &utf32);
    return std::wstring(utf32.begin(), utf32.end());
  }
}

bool CefStringUTF16::FromWString(const std::wstring& str) {
  if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
    value_.assign(str.begin(), str.end());
    return true;
  } else {
    std::u32string utf32(str.begin(), str.end());
    return cef_standin::Utf32ToUtf16(utf32.data(), utf32.size(), &value_);
  }
}

bool CefStringUTF16::FromASCII(const char* str) {
  value_.clear();
  if (!str) return true;
  std::u16string ascii;
  for (const char* p = str; *p; ++p) {
    if (static_cast<unsigned char>(*p) > 0x7F) return false;
    ascii.push_back(static_cast<char16_t>(*p));
  }
  value_ = ascii;
  return true;
}
