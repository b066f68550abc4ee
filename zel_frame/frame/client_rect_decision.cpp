#include "client_rect_decision.h"

namespace zel {

Rect decide_client_rect(const ClientRectFacts& f) {
  Rect client = f.proposed;
  if (f.maximized) {
    // A maximized window that covers the whole monitor edge hides an auto-hide taskbar for
    // good: the system then never lets it slide in. One pixel left free on that edge keeps
    // the taskbar reachable.
    if (f.autohide_taskbar) {
      if (f.autohide_edges.left) client.left = f.monitor.left + 1;
      if (f.autohide_edges.top) client.top = f.monitor.top + 1;
      if (f.autohide_edges.right) client.right = f.monitor.right - 1;
      if (f.autohide_edges.bottom) client.bottom = f.monitor.bottom - 1;
    }
    return client;
  }
  // Without rounded corners a thin top strip stays non-client, so the system still draws
  // (and answers) a resize edge there.
  if (!f.round_corners) client.top += f.thickness;
  return client;
}

CalcSizeSource choose_calc_size_source(const SizeMoveLoopFacts& f) {
  if (!f.in_size_move || !f.moved_in_loop || !f.has_snap_monitor || !f.nearest_is_snap_monitor) {
    return CalcSizeSource::fresh;
  }
  // An invalidated taskbar state means a monitor, DPI or settings change after the snapshot:
  // the remembered edges may belong to another monitor or an old taskbar setting, so a
  // maximized window takes them anew for the monitor it is on now.
  if (f.snap_zoomed && f.taskbar_state == taskbar_state_invalid) return CalcSizeSource::refreshed_snapshot;
  return CalcSizeSource::snapshot;
}

}  // namespace zel
