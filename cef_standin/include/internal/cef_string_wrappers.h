// CefString: CEF's string class, held as UTF-16 in CEF's C string structure and converted
// on demand. GetWritableStruct() lets CEF's C functions fill it in place.
//
// Conversions follow CEF: UTF-8 input that is not well formed is decoded with U+FFFD in
// place of each maximal ill-formed subsequence, and unpaired surrogates in UTF-16 input
// become U+FFFD in UTF-8 output.
#ifndef CEF_INCLUDE_INTERNAL_CEF_STRING_WRAPPERS_H_
#define CEF_INCLUDE_INTERNAL_CEF_STRING_WRAPPERS_H_

#include <cstddef>
#include <string>

#include "include/internal/cef_string_types.h"

class CefStringUTF16 {
 public:
  typedef char16_t char_type;
  typedef std::u16string string_type;
  typedef cef_string_utf16_t struct_type;

  CefStringUTF16() = default;
  CefStringUTF16(const CefStringUTF16& str) { FromString(str.c_str(), str.length(), true); }
  CefStringUTF16(CefStringUTF16&& str) noexcept : string_(str.string_) { str.string_ = {}; }
  CefStringUTF16(const std::string& src) { FromString(src); }
  CefStringUTF16(const char* src) {
    if (src) FromString(std::string(src));
  }
  CefStringUTF16(const std::wstring& src) { FromWString(src); }
  CefStringUTF16(const wchar_t* src) {
    if (src) FromWString(std::wstring(src));
  }
  CefStringUTF16(const std::u16string& src) { FromString16(src); }
  CefStringUTF16(const char16_t* src) {
    if (src) FromString16(std::u16string(src));
  }
  // Whether the data is copied or referenced makes no difference here: it is always copied.
  CefStringUTF16(const char_type* src, size_t src_len, bool copy) {
    FromString(src, src_len, copy);
  }
  ~CefStringUTF16() { cef_string_utf16_clear(&string_); }

  CefStringUTF16& operator=(const CefStringUTF16& str) {
    if (this != &str) FromString(str.c_str(), str.length(), true);
    return *this;
  }
  CefStringUTF16& operator=(CefStringUTF16&& str) noexcept {
    if (this != &str) {
      cef_string_utf16_clear(&string_);
      string_ = str.string_;
      str.string_ = {};
    }
    return *this;
  }
  CefStringUTF16& operator=(const std::string& str) {
    FromString(str);
    return *this;
  }
  CefStringUTF16& operator=(const char* str) {
    if (str) {
      FromString(std::string(str));
    } else {
      clear();
    }
    return *this;
  }
  CefStringUTF16& operator=(const std::wstring& str) {
    FromWString(str);
    return *this;
  }
  CefStringUTF16& operator=(const wchar_t* str) {
    if (str) {
      FromWString(std::wstring(str));
    } else {
      clear();
    }
    return *this;
  }
  CefStringUTF16& operator=(const std::u16string& str) {
    FromString16(str);
    return *this;
  }
  CefStringUTF16& operator=(const char16_t* str) {
    if (str) {
      FromString16(std::u16string(str));
    } else {
      clear();
    }
    return *this;
  }

  // Never null: an empty string answers a terminated empty one.
  const char_type* c_str() const { return string_.str ? string_.str : u""; }
  size_t length() const { return string_.length; }
  size_t size() const { return string_.length; }
  bool empty() const { return string_.length == 0; }
  void clear() { cef_string_utf16_clear(&string_); }
  void ClearAndFree() { cef_string_utf16_clear(&string_); }

  int compare(const CefStringUTF16& str) const {
    return cef_string_utf16_cmp(&string_, &str.string_);
  }
  bool operator<(const CefStringUTF16& str) const { return compare(str) < 0; }
  bool operator<=(const CefStringUTF16& str) const { return compare(str) <= 0; }
  bool operator>(const CefStringUTF16& str) const { return compare(str) > 0; }
  bool operator>=(const CefStringUTF16& str) const { return compare(str) >= 0; }
  bool operator==(const CefStringUTF16& str) const { return compare(str) == 0; }
  bool operator!=(const CefStringUTF16& str) const { return compare(str) != 0; }

  // The structure itself, for CEF's C string functions.
  const struct_type* GetStruct() const { return &string_; }
  struct_type* GetWritableStruct() { return &string_; }

  // UTF-8 form.
  std::string ToString() const;
  bool FromString(const std::string& str);
  bool FromString(const char_type* src, size_t src_len, bool copy);
  // Wide form: UTF-16 where wchar_t has 16 bits (Windows), UTF-32 where it has 32.
  std::wstring ToWString() const;
  bool FromWString(const std::wstring& str);
  std::u16string ToString16() const { return std::u16string(c_str(), length()); }
  bool FromString16(const std::u16string& str) {
    return FromString(str.data(), str.size(), true);
  }
  // Only ASCII input is accepted; anything else leaves the string empty and answers false.
  bool FromASCII(const char* str);

  operator std::string() const { return ToString(); }
  operator std::wstring() const { return ToWString(); }
  operator std::u16string() const { return ToString16(); }

 private:
  struct_type string_ = {};
};

#endif  // CEF_INCLUDE_INTERNAL_CEF_STRING_WRAPPERS_H_
