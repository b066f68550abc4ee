#include "hit_test_decision.h"

#include "to_logical.h"

namespace zel {

namespace {

// The host's button rectangles win over the resize band: a close button in the top-right
// corner must close, not resize.
int32_t layout_button_at(const FrameLayout& layout, int32_t lx, int32_t ly) {
  struct Area {
    const LayoutRect& rect;
    int32_t code;
  };
  const Area areas[] = {{layout.sysmenu_rect, hit::sysmenu},
                        {layout.minimize_rect, hit::min_button},
                        {layout.maximize_rect, hit::max_button},
                        {layout.close_rect, hit::close}};
  for (const Area& area : areas) {
    if (area.rect.is_set() && area.rect.contains(lx, ly)) return area.code;
  }
  return 0;
}

}  // namespace

HitTestDecision decide_hit_test(const HitTestFacts& f) {
  const int32_t px = f.point.x - f.window.left;
  const int32_t py = f.point.y - f.window.top;
  const int32_t lx = to_logical(px, f.dpi);
  const int32_t ly = to_logical(py, f.dpi);

  if (const int32_t button = layout_button_at(f.layout, lx, ly)) return {button, false, lx, ly};

  // Only the top edge resizes: the client area covers the other edges, where the system's
  // invisible borders (or none, when maximized) take the resize role. A maximized window lies
  // on the work area, so its top band is the screen's top row, where the system refuses to
  // size it: the band is then caption like the rest of the title bar.
  const int32_t t = f.thickness;
  const bool sizable = (f.style & style::thick_frame) != 0 && (f.style & style::maximized) == 0;
  if (sizable && py < t) {
    const int32_t width = f.window.right - f.window.left;
    if (px < 2 * t) return {hit::top_left, false, lx, ly};
    if (px >= width - 2 * t) return {hit::top_right, false, lx, ly};
    return {hit::top, false, lx, ly};
  }

  if (ly < f.layout.caption_height) {
    if (!f.has_caption_test) return {hit::caption, false, lx, ly};
    return {0, true, lx, ly};
  }
  return {hit::client, false, lx, ly};
}

int32_t hit_code_for_caption_answer(int32_t caption_test_result) {
  return caption_test_result != 0 ? hit::caption : hit::client;
}

Point point_from_lparam(int64_t lparam) {
  const auto bits = static_cast<uint64_t>(lparam);
  return {static_cast<int16_t>(bits & 0xFFFF), static_cast<int16_t>((bits >> 16) & 0xFFFF)};
}

}  // namespace zel
