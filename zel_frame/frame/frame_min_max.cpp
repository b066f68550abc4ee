#include "frame_routines.h"
#include "min_max_decision.h"

namespace zel {

// The host's own procedure answers first: a Java window enforces its minimum size (and may
// limit its maximum tracking size) there. The system then places a maximized window where the
// frame says: on the work area, so that the frame's full-window client area does not cover a
// docked taskbar.
LRESULT fill_min_max_info(const FrameData& data, HWND hwnd, WPARAM wparam, MINMAXINFO* info) {
  const Point offered{info->ptMaxTrackSize.x, info->ptMaxTrackSize.y};
  const LRESULT result =
      CallWindowProcW(data.prev_proc, hwnd, WM_GETMINMAXINFO, wparam, reinterpret_cast<LPARAM>(info));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) return result;
  const RECT& m = monitor.rcMonitor;
  const RECT& w = monitor.rcWork;
  const MaxPlacement placement =
      decide_max_placement({m.left, m.top, m.right, m.bottom}, {w.left, w.top, w.right, w.bottom});
  const Point track = decide_max_track_size(offered, {info->ptMaxTrackSize.x, info->ptMaxTrackSize.y},
                                            placement.max_track_size);
  info->ptMaxPosition = {placement.max_position.x, placement.max_position.y};
  info->ptMaxSize = {placement.max_size.x, placement.max_size.y};
  info->ptMaxTrackSize = {track.x, track.y};
  return result;
}

}  // namespace zel
