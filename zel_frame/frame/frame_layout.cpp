/*
 * Copies the host's title-bar layout into the frame's own copy: the caption height, then the
 * system-menu, minimize, maximize and close rectangles.
 */
#include "frame_layout.h"

namespace zel {

namespace {
LayoutRect layout_rect_from(const TitleBarRect& r) { return {r.left, r.top, r.right, r.bottom}; }
}  // namespace

FrameLayout frame_layout_from(const TitleBarLayout& layout) {
  return {layout.caption_height, layout_rect_from(layout.sysmenu_rect), layout_rect_from(layout.minimize_rect),
          layout_rect_from(layout.maximize_rect), layout_rect_from(layout.close_rect)};
}

}  // namespace zel
