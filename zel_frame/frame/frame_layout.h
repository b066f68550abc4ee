// The frame's copy of the host's title-bar layout (96-DPI units, window-relative).
#pragma once

#include <cstdint>

#include "zel_frame.h"

namespace zel {

struct LayoutRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

  // All four values 0 is the host's way of saying "no such area".
  bool is_set() const { return left != 0 || top != 0 || right != 0 || bottom != 0; }
  bool contains(int32_t x, int32_t y) const { return left <= x && x < right && top <= y && y < bottom; }
};

// The seventeen values at the start of a TitleBarLayout.
struct FrameLayout {
  int32_t caption_height;
  LayoutRect sysmenu_rect;
  LayoutRect minimize_rect;
  LayoutRect maximize_rect;
  LayoutRect close_rect;
};

static_assert(sizeof(FrameLayout) == 68, "seventeen 32-bit values");

FrameLayout frame_layout_from(const TitleBarLayout& layout);

}  // namespace zel
