#include "frame_routines.h"
#include "hit_test_decision.h"

namespace zel {

// Runs for every mouse move over the window: with a valid cache it reads only the window
// rectangle and the style (plus the host's caption test inside the caption band).
LRESULT hit_test(FrameData& data, HWND hwnd, LPARAM lparam) {
  RECT window{};
  GetWindowRect(hwnd, &window);
  const auto window_style = static_cast<uint32_t>(GetWindowLongW(hwnd, GWL_STYLE));

  const int32_t thickness = frame_thickness_for(data);
  // During a size/move loop the window may cross onto a monitor of another DPI before the
  // cache is invalidated, so the current DPI is asked each time.
  const int32_t dpi = data.in_size_move != 0 ? window_dpi(hwnd) : data.dpi;

  HitTestFacts facts{};
  facts.window = {window.left, window.top, window.right, window.bottom};
  facts.point = point_from_lparam(static_cast<int64_t>(lparam));
  facts.style = window_style;
  facts.dpi = dpi;
  facts.thickness = thickness;
  facts.layout = data.layout;
  facts.has_caption_test = data.caption_test != nullptr;

  const HitTestDecision decision = decide_hit_test(facts);
  if (!decision.ask_caption) return decision.code;
  return hit_code_for_caption_answer(data.caption_test(hwnd, decision.logical_x, decision.logical_y));
}

}  // namespace zel
