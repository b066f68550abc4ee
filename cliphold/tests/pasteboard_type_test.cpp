/*
 * Checks that pasteboardTypeForCode maps code 3 to kFileURL, code 8 to kString, and each other
 * tested code, negatives and the int32 extremes included, to kNone.
 */
#include "pasteboard_type.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace cliphold {
namespace {

TEST(PasteboardTypeForCode, OnlyThreeAndEightAreRead) {
  EXPECT_EQ(pasteboardTypeForCode(3), PasteboardType::kFileURL);
  EXPECT_EQ(pasteboardTypeForCode(8), PasteboardType::kString);
  for (std::int32_t other : {0, 1, 2, 4, 7, 9, -3, -8, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max()}) {
    EXPECT_EQ(pasteboardTypeForCode(other), PasteboardType::kNone) << other;
  }
}

}  // namespace
}  // namespace cliphold
