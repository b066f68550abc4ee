/*
 * Works out the window's DPI and frame thickness, caches both in the frame record until
 * invalidate_frame_metrics resets them to -1, and asks the system to recompute the frame.
 */
#include "frame_geometry.h"
#include "frame_routines.h"

namespace zel {

namespace {
constexpr UINT frame_change_flags = SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
static_assert(frame_change_flags == 0x37, "the frame-change request");
}  // namespace

int32_t window_dpi(HWND hwnd) {
  const auto dpi = static_cast<int32_t>(GetDpiForWindow(hwnd));
  // GetDpiForWindow answers 0 for an invalid window; 96 is used then.
  return dpi > 0 ? dpi : default_dpi;
}

int32_t frame_thickness_for(FrameData& data) {
  // A cache hit needs both values valid; otherwise the DPI is read again and the thickness
  // recomputed for it.
  if (data.frame_thickness >= 0 && data.dpi > 0) return data.frame_thickness;
  data.dpi = window_dpi(data.hwnd);
  const auto dpi = static_cast<UINT>(data.dpi);
  data.frame_thickness = GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi) + GetSystemMetricsForDpi(SM_CYFRAME, dpi);
  return data.frame_thickness;
}

void invalidate_frame_metrics(FrameData& data) {
  data.frame_thickness = -1;
  data.dpi = -1;
}

BOOL request_frame_change(HWND hwnd) { return SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, frame_change_flags); }

}  // namespace zel
