// CEF's C string structures and the functions that fill, free, compare and convert them.
// A structure owns its characters when `dtor` is set; clearing calls it.
#ifndef CEF_INCLUDE_INTERNAL_CEF_STRING_TYPES_H_
#define CEF_INCLUDE_INTERNAL_CEF_STRING_TYPES_H_

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _cef_string_utf8_t {
  char* str;
  size_t length;
  void (*dtor)(char* str);
} cef_string_utf8_t;

typedef struct _cef_string_utf16_t {
  char16_t* str;
  size_t length;
  void (*dtor)(char16_t* str);
} cef_string_utf16_t;

// Set `output` to `src_len` characters at `src`: copied (and owned) when `copy` is true,
// referenced otherwise. Whatever `output` held before is cleared first.
int cef_string_utf8_set(const char* src, size_t src_len, cef_string_utf8_t* output, int copy);
int cef_string_utf16_set(const char16_t* src, size_t src_len, cef_string_utf16_t* output,
                         int copy);

// Free what the structure owns and leave it empty.
void cef_string_utf8_clear(cef_string_utf8_t* str);
void cef_string_utf16_clear(cef_string_utf16_t* str);

// Compare character by character: less than, equal to or greater than zero.
int cef_string_utf8_cmp(const cef_string_utf8_t* str1, const cef_string_utf8_t* str2);
int cef_string_utf16_cmp(const cef_string_utf16_t* str1, const cef_string_utf16_t* str2);

// Convert `src_len` characters at `src` into `output`, which then owns the result. Every
// ill-formed part of the input becomes U+FFFD; the answer is 0 when one did.
int cef_string_utf8_to_utf16(const char* src, size_t src_len, cef_string_utf16_t* output);
int cef_string_utf16_to_utf8(const char16_t* src, size_t src_len, cef_string_utf8_t* output);

#ifdef __cplusplus
}
#endif

#endif  // CEF_INCLUDE_INTERNAL_CEF_STRING_TYPES_H_
