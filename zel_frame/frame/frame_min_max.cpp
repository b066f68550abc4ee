#include "frame_routines.h"
#include "min_max_decision.h"

namespace zel {

// The system places a maximized window where this says: on the work area, so that the
// frame's full-window client area does not cover a docked taskbar.
LRESULT fill_min_max_info(HWND hwnd, MINMAXINFO* info) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) return 0;
  const RECT& m = monitor.rcMonitor;
  const RECT& w = monitor.rcWork;
  const MaxPlacement placement =
      decide_max_placement({m.left, m.top, m.right, m.bottom}, {w.left, w.top, w.right, w.bottom});
  info->ptMaxPosition = {placement.max_position.x, placement.max_position.y};
  info->ptMaxSize = {placement.max_size.x, placement.max_size.y};
  info->ptMaxTrackSize = {placement.max_track_size.x, placement.max_track_size.y};
  return 0;
}

}  // namespace zel
