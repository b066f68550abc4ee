#pragma once

#include <cstdint>

namespace zel {

// A physical pixel offset in 96-DPI units: the nearest integer, exact halves rounding down
// (so that a point on a half pixel falls into the rectangle above or left of it).
int32_t to_logical(int32_t pixels, int32_t dpi);

}  // namespace zel
