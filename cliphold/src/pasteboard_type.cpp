#include "pasteboard_type.h"

namespace cliphold {
namespace {
// The host's codes; the others it uses mean nothing to the library.
constexpr std::int32_t kFileURLCode = 3;
constexpr std::int32_t kStringCode = 8;
}  // namespace

PasteboardType pasteboardTypeForCode(std::int32_t code) {
  switch (code) {
    case kFileURLCode:
      return PasteboardType::kFileURL;
    case kStringCode:
      return PasteboardType::kString;
    default:
      return PasteboardType::kNone;
  }
}

}  // namespace cliphold
