// UTF-16 to UTF-8 in two steps, so that a text can be measured, checked against a size
// limit and then written straight into memory the caller got for exactly that size.
// The bytes are the same as CEF's own conversion: a surrogate pair gives one 4-byte
// character and every unpaired surrogate gives U+FFFD (EF BF BD). Standard library only.
#ifndef MORV_CHILD_BRIDGE_UTF16_TO_UTF8_H_
#define MORV_CHILD_BRIDGE_UTF16_TO_UTF8_H_

#include <cstddef>
#include <cstdint>

// The number of UTF-8 bytes that `length` UTF-16 units at `text` become; at most
// 3 * length. `text` may be null when `length` is 0.
uint64_t Utf8LengthOfUtf16(const char16_t* text, size_t length);

// Writes the UTF-8 form of the text at `out`, which must have room for
// Utf8LengthOfUtf16(text, length) bytes, and returns the end of what was written.
uint8_t* WriteUtf16AsUtf8(const char16_t* text, size_t length, uint8_t* out);

#endif  // MORV_CHILD_BRIDGE_UTF16_TO_UTF8_H_
