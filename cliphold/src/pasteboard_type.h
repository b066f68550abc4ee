#pragma once
// Which pasteboard type a read asks for, by the host's type code.

#include <cstdint>

namespace cliphold {

enum class PasteboardType {
  kNone,     // not a code the library reads: the read gives the empty string
  kFileURL,  // code 3
  kString,   // code 8
};

PasteboardType pasteboardTypeForCode(std::int32_t code);

}  // namespace cliphold
