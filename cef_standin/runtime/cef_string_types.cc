// CEF's C string functions. Owned characters come from malloc, always with a terminating
// zero after `length` characters, and go back through the structure's dtor.
#include "include/internal/cef_string_types.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/utf_convert.h"

namespace {

void FreeUtf8(char* str) { std::free(str); }
void FreeUtf16(char16_t* str) { std::free(str); }

// Room for `count` characters and the terminating zero; nullptr when that is too much.
template <typename Char>
Char* Allocate(size_t count) {
  if (count >= std::numeric_limits<size_t>::max() / sizeof(Char)) return nullptr;
  return static_cast<Char*>(std::malloc((count + 1) * sizeof(Char)));
}

template <typename Struct>
void Clear(Struct* str) {
  if (!str) return;
  if (str->dtor && str->str) str->dtor(str->str);
  str->str = nullptr;
  str->length = 0;
  str->dtor = nullptr;
}

template <typename Char, typename Struct>
int Set(const Char* src, size_t src_len, Struct* output, int copy, void (*dtor)(Char*)) {
  if (!output) return 0;
  Clear(output);
  if (!src || src_len == 0) return 1;
  if (!copy) {
    output->str = const_cast<Char*>(src);
    output->length = src_len;
    return 1;
  }
  Char* str = Allocate<Char>(src_len);
  if (!str) return 0;
  std::memcpy(str, src, src_len * sizeof(Char));
  str[src_len] = 0;
  output->str = str;
  output->length = src_len;
  output->dtor = dtor;
  return 1;
}

template <typename Struct>
int Compare(const Struct* str1, const Struct* str2) {
  const size_t length1 = str1 ? str1->length : 0;
  const size_t length2 = str2 ? str2->length : 0;
  const size_t common = length1 < length2 ? length1 : length2;
  for (size_t i = 0; i < common; ++i) {
    if (str1->str[i] != str2->str[i]) return str1->str[i] < str2->str[i] ? -1 : 1;
  }
  return length1 == length2 ? 0 : (length1 < length2 ? -1 : 1);
}

}  // namespace

extern "C" {

int cef_string_utf8_set(const char* src, size_t src_len, cef_string_utf8_t* output, int copy) {
  return Set(src, src_len, output, copy, FreeUtf8);
}

int cef_string_utf16_set(const char16_t* src, size_t src_len, cef_string_utf16_t* output,
                         int copy) {
  return Set(src, src_len, output, copy, FreeUtf16);
}

void cef_string_utf8_clear(cef_string_utf8_t* str) { Clear(str); }
void cef_string_utf16_clear(cef_string_utf16_t* str) { Clear(str); }

int cef_string_utf8_cmp(const cef_string_utf8_t* str1, const cef_string_utf8_t* str2) {
  // As unsigned bytes, like strcmp.
  const size_t length1 = str1 ? str1->length : 0;
  const size_t length2 = str2 ? str2->length : 0;
  const int common = std::memcmp(str1 && str1->str ? str1->str : "",
                                 str2 && str2->str ? str2->str : "",
                                 length1 < length2 ? length1 : length2);
  if (common != 0) return common < 0 ? -1 : 1;
  return length1 == length2 ? 0 : (length1 < length2 ? -1 : 1);
}

int cef_string_utf16_cmp(const cef_string_utf16_t* str1, const cef_string_utf16_t* str2) {
  return Compare(str1, str2);
}

int cef_string_utf8_to_utf16(const char* src, size_t src_len, cef_string_utf16_t* output) {
  if (!output) return 0;
  cef_string_utf16_clear(output);
  if (!src || src_len == 0) return 1;
  // Decoded in place: the UTF-16 form never has more units than the UTF-8 has bytes, and
  // the pages of the buffer that stay unused are never touched.
  char16_t* str = Allocate<char16_t>(src_len);
  if (!str) return 0;
  bool all_valid = true;
  const size_t length = cef_standin::Utf8ToUtf16(src, src_len, str, &all_valid);
  str[length] = 0;
  output->str = str;
  output->length = length;
  output->dtor = FreeUtf16;
  return all_valid ? 1 : 0;
}

int cef_string_utf16_to_utf8(const char16_t* src, size_t src_len, cef_string_utf8_t* output) {
  if (!output) return 0;
  std::string utf8;
  const bool all_valid = cef_standin::Utf16ToUtf8(src, src_len, &utf8);
  if (!cef_string_utf8_set(utf8.data(), utf8.size(), output, 1)) return 0;
  return all_valid ? 1 : 0;
}

}  // extern "C"
