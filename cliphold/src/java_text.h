#pragma once
// Java hands strings over as UTF-16; the pasteboard side works in standard UTF-8.
// The JNI's own "UTF" functions use modified UTF-8 instead, which splits characters
// outside the Basic Multilingual Plane into surrogate halves the pasteboard refuses,
// so the library converts between UTF-16 and standard UTF-8 itself.

#include <optional>
#include <string>
#include <string_view>

namespace cliphold {

// Empty when the text holds an unpaired surrogate: such text has no UTF-8 form.
std::optional<std::string> utf16ToUtf8(std::u16string_view text);

// Empty when the bytes are not well-formed UTF-8 (overlong forms, encoded surrogates,
// values above U+10FFFF and truncated sequences included).
std::optional<std::u16string> utf8ToUtf16(std::string_view text);

}  // namespace cliphold
