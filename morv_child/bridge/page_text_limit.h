// Whether a text from the host can become a string of the page. V8 has a longest string,
// and asking it for a longer one (CefV8Value::CreateString, RejectPromise with such a
// text) ends the whole renderer with a fatal error; real CEF converts the same way. So
// the length is decided here, over plain bytes, before V8 or CEF is asked.
#ifndef MORV_CHILD_BRIDGE_PAGE_TEXT_LIMIT_H_
#define MORV_CHILD_BRIDGE_PAGE_TEXT_LIMIT_H_

#include <cstddef>
#include <cstdint>

// V8's longest string in UTF-16 units (v8::String::kMaxLength on 64-bit builds).
inline constexpr uint64_t kMaxPageStringLength = (uint64_t{1} << 29) - 24;

// Whether a string of `utf16_length` units can be made.
bool PageStringFits(uint64_t utf16_length);

// The number of UTF-16 units that `length` bytes of UTF-8 become with CEF's conversion:
// one per character below U+10000, two above, and one U+FFFD for every maximal part of
// an ill-formed sequence. Never more than `length`. `bytes` may be null when `length` is 0.
uint64_t Utf16LengthOfUtf8(const uint8_t* bytes, size_t length);

// Whether `length` bytes of UTF-8 become at most `max_units` UTF-16 units. Every unit
// takes at least one byte, so texts of at most `max_units` bytes are not read at all.
bool Utf8FitsUtf16Limit(const uint8_t* bytes, size_t length, uint64_t max_units);

// Whether the host's UTF-8 can become a page string.
bool Utf8FitsPageString(const uint8_t* bytes, size_t length);

#endif  // MORV_CHILD_BRIDGE_PAGE_TEXT_LIMIT_H_
