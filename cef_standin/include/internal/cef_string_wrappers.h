// CefString: CEF's string class, held as UTF-16 and converted on demand.
//
// Conversions follow CEF: UTF-8 input that is not well formed is decoded with U+FFFD in
// place of each maximal ill-formed subsequence, and unpaired surrogates in UTF-16 input
// become U+FFFD in UTF-8 output.
#ifndef CEF_INCLUDE_INTERNAL_CEF_STRING_WRAPPERS_H_
#define CEF_INCLUDE_INTERNAL_CEF_STRING_WRAPPERS_H_

#include <cstddef>
#include <string>

class CefStringUTF16 {
 public:
  typedef char16_t char_type;
  typedef std::u16string string_type;

  CefStringUTF16() = default;
  CefStringUTF16(const CefStringUTF16& str) = default;
  CefStringUTF16(CefStringUTF16&& str) noexcept = default;
  CefStringUTF16(const std::string& src) { FromString(src); }
  CefStringUTF16(const char* src) {
    if (src) FromString(std::string(src));
  }
  CefStringUTF16(const std::wstring& src) { FromWString(src); }
  CefStringUTF16(const wchar_t* src) {
    if (src) FromWString(std::wstring(src));
  }
  CefStringUTF16(const std::u16string& src) : value_(src) {}
  CefStringUTF16(const char16_t* src) {
    if (src) value_ = src;
  }
  // Whether the data is copied or referenced makes no difference here: it is always copied.
  CefStringUTF16(const char_type* src, size_t src_len, bool copy) {
    FromString(src, src_len, copy);
  }
  ~CefStringUTF16() = default;

  CefStringUTF16& operator=(const CefStringUTF16& str) = default;
  CefStringUTF16& operator=(CefStringUTF16&& str) noexcept = default;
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
    value_ = str;
    return *this;
  }
  CefStringUTF16& operator=(const char16_t* str) {
    if (str) {
      value_ = str;
    } else {
      clear();
    }
    return *this;
  }

  const char_type* c_str() const { return value_.c_str(); }
  size_t length() const { return value_.length(); }
  size_t size() const { return value_.size(); }
  bool empty() const { return value_.empty(); }
  void clear() { value_.clear(); }
  void ClearAndFree() { value_.clear(); }

  int compare(const CefStringUTF16& str) const { return value_.compare(str.value_); }
  bool operator<(const CefStringUTF16& str) const { return compare(str) < 0; }
  bool operator<=(const CefStringUTF16& str) const { return compare(str) <= 0; }
  bool operator>(const CefStringUTF16& str) const { return compare(str) > 0; }
  bool operator>=(const CefStringUTF16& str) const { return compare(str) >= 0; }
  bool operator==(const CefStringUTF16& str) const { return compare(str) == 0; }
  bool operator!=(const CefStringUTF16& str) const { return compare(str) != 0; }

  // UTF-8 form.
  std::string ToString() const;
  bool FromString(const std::string& str);
  bool FromString(const char_type* src, size_t src_len, bool copy);
  // Wide form: UTF-16 where wchar_t has 16 bits (Windows), UTF-32 where it has 32.
  std::wstring ToWString() const;
  bool FromWString(const std::wstring& str);
  std::u16string ToString16() const { return value_; }
  bool FromString16(const std::u16string& str) {
    value_ = str;
    return true;
  }
  // Only ASCII input is accepted; anything else leaves the string empty and answers false.
  bool FromASCII(const char* str);

  operator std::string() const { return ToString(); }
  operator std::wstring() const { return ToWString(); }
  operator std::u16string() const { return ToString16(); }

 private:
  std::u16string value_;
};

#endif  // CEF_INCLUDE_INTERNAL_CEF_STRING_WRAPPERS_H_
