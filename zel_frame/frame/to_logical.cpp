/*
 * Converts pixels to 96-DPI units, clamped to int32; ceil(v - 0.5) rounds halves down, so 3 pixels
 * at 192 DPI gives 1.
 */
#include "to_logical.h"

#include <cmath>

namespace zel {

int32_t to_logical(int32_t pixels, int32_t dpi) {
  const double v = pixels / (dpi / 96.0) - 0.5;
  if (v < -2147483648.0) return INT32_MIN;
  if (v > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(std::ceil(v));
}

}  // namespace zel
