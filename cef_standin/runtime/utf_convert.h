// Conversions between UTF-8, UTF-16 and UTF-32 as CEF performs them: every ill-formed
// part of the input becomes U+FFFD, so the output is always well formed.
#ifndef CEF_STANDIN_RUNTIME_UTF_CONVERT_H_
#define CEF_STANDIN_RUNTIME_UTF_CONVERT_H_

#include <cstddef>
#include <string>

namespace cef_standin {

// Each maximal subpart of an ill-formed UTF-8 sequence (as Unicode defines it) gives one
// U+FFFD; overlong forms, encoded surrogates and values above U+10FFFF are ill-formed.
// Returns false when a replacement was made.
bool Utf8ToUtf16(const char* src, size_t length, std::u16string* out);
// The same into `out`, which has room for `length` units: no byte gives more than one
// (a 4-byte character gives two). Returns how many units were written.
size_t Utf8ToUtf16(const char* src, size_t length, char16_t* out, bool* all_valid);
// An unpaired surrogate gives U+FFFD. Returns false when a replacement was made.
bool Utf16ToUtf8(const char16_t* src, size_t length, std::string* out);
// A surrogate or a value above U+10FFFF gives U+FFFD. Returns false when one was replaced.
bool Utf32ToUtf16(const char32_t* src, size_t length, std::u16string* out);
bool Utf16ToUtf32(const char16_t* src, size_t length, std::u32string* out);

}  // namespace cef_standin

#endif  // CEF_STANDIN_RUNTIME_UTF_CONVERT_H_
