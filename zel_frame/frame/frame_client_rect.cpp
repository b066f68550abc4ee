// windows.h (through frame_routines.h) must come before shellapi.h.
#include "frame_routines.h"

#include <shellapi.h>

#include "client_rect_decision.h"

namespace zel {

// Both asserts pin the structure sizes of 64-bit builds, so a build with another layout fails to
// compile.
static_assert(sizeof(MONITORINFO) == 40, "the x64 MONITORINFO");
static_assert(sizeof(APPBARDATA) == 48, "the x64 APPBARDATA");

namespace {

HMONITOR nearest_monitor(HWND hwnd) { return MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST); }

// Its result is not tested: a failure leaves a zero rectangle to work with.
RECT monitor_rect_of(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(monitor, &info);
  return info.rcMonitor;
}

// The state bits are returned as is; only the auto-hide bit is read from them later.
int32_t query_taskbar_state() {
  APPBARDATA data{};
  data.cbSize = sizeof(data);
  return static_cast<int32_t>(SHAppBarMessage(ABM_GETSTATE, &data));
}

// ABM_GETAUTOHIDEBAREX answers the auto-hide bar on the given edge of the monitor named by rc, or
// null when there is none.
bool autohide_bar_on(UINT edge, const RECT& monitor) {
  APPBARDATA data{};
  data.cbSize = sizeof(data);
  data.uEdge = edge;
  data.rc = monitor;
  return SHAppBarMessage(ABM_GETAUTOHIDEBAREX, &data) != 0;
}

AutoHideEdges query_autohide_edges(const RECT& monitor) {
  AutoHideEdges edges{};
  edges.left = autohide_bar_on(ABE_LEFT, monitor);
  edges.top = autohide_bar_on(ABE_TOP, monitor);
  edges.right = autohide_bar_on(ABE_RIGHT, monitor);
  edges.bottom = autohide_bar_on(ABE_BOTTOM, monitor);
  return edges;
}

Rect to_rect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Remembers the monitor and its taskbar facts for a window maximized at the loop's start.
void remember_taskbar(FrameData& data, HMONITOR monitor) {
  data.snap_monitor = monitor;
  data.snap_monitor_rect = monitor_rect_of(monitor);
  data.taskbar_state = query_taskbar_state();
  AutoHideEdges edges{};
  if (taskbar_autohides(data.taskbar_state)) edges = query_autohide_edges(data.snap_monitor_rect);
  data.autohide_edges[0] = edges.left ? 1 : 0;
  data.autohide_edges[1] = edges.top ? 1 : 0;
  data.autohide_edges[2] = edges.right ? 1 : 0;
  data.autohide_edges[3] = edges.bottom ? 1 : 0;
}

void use_snapshot(const FrameData& data, ClientRectFacts& facts) {
  facts.maximized = data.snap_zoomed != 0;
  facts.monitor = to_rect(data.snap_monitor_rect);
  facts.autohide_taskbar = taskbar_autohides(data.taskbar_state);
  facts.autohide_edges = {data.autohide_edges[0] != 0, data.autohide_edges[1] != 0, data.autohide_edges[2] != 0,
                          data.autohide_edges[3] != 0};
}

// A window that is not maximized returns early with monitor and edges left zero;
// decide_client_rect reads them only for a maximized window.
void use_fresh_facts(HWND hwnd, ClientRectFacts& facts) {
  facts.maximized = IsZoomed(hwnd) != FALSE;
  if (!facts.maximized) return;
  const RECT monitor = monitor_rect_of(nearest_monitor(hwnd));
  facts.monitor = to_rect(monitor);
  facts.autohide_taskbar = taskbar_autohides(query_taskbar_state());
  if (facts.autohide_taskbar) facts.autohide_edges = query_autohide_edges(monitor);
}

}  // namespace

LRESULT calc_client_rect(FrameData& data, HWND hwnd, WPARAM wparam, LPARAM lparam) {
  // With wparam 0 the parameter holds a single RECT, not NCCALCSIZE_PARAMS, so the previous
  // procedure handles it.
  if (wparam == 0) return CallWindowProcW(data.prev_proc, hwnd, WM_NCCALCSIZE, wparam, lparam);
  auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
  // On entry this is the proposed window rectangle; whatever is written back becomes the client
  // rectangle.
  RECT& rect = params->rgrc[0];

  const HMONITOR nearest = nearest_monitor(hwnd);
  SizeMoveLoopFacts loop{};
  loop.in_size_move = data.in_size_move != 0;
  loop.moved_in_loop = data.moved_in_loop != 0;
  loop.has_snap_monitor = data.snap_monitor != nullptr;
  loop.nearest_is_snap_monitor = nearest == data.snap_monitor;
  loop.snap_zoomed = data.snap_zoomed != 0;
  loop.taskbar_state = data.taskbar_state;

  ClientRectFacts facts{};
  facts.proposed = to_rect(rect);
  facts.round_corners = data.round_corners != 0;
  switch (choose_calc_size_source(loop)) {
    case CalcSizeSource::refreshed_snapshot:
      // Refreshed for the monitor the window is on now: for example, a maximized window on a
      // 1920x1080 monitor with an auto-hide bar at the bottom gets bottom 1079.
      remember_taskbar(data, nearest);
      use_snapshot(data, facts);
      break;
    case CalcSizeSource::snapshot:
      use_snapshot(data, facts);
      break;
    case CalcSizeSource::fresh:
      use_fresh_facts(hwnd, facts);
      break;
  }
  // The thickness is needed only in decide_client_rect's branch for a window neither maximized nor
  // round-cornered, so other cases skip the metrics lookup.
  if (!facts.maximized && !facts.round_corners) facts.thickness = frame_thickness_for(data);

  const Rect client = decide_client_rect(facts);
  rect = {client.left, client.top, client.right, client.bottom};
  return 0;
}

void snapshot_size_move(FrameData& data) {
  // For a window that is not maximized only snap_zoomed changes; an older snap monitor stays, and
  // a snapshot taken from it then just says "not maximized".
  data.snap_zoomed = IsZoomed(data.hwnd) != FALSE ? 1 : 0;
  if (data.snap_zoomed == 0) return;
  remember_taskbar(data, nearest_monitor(data.hwnd));
}

bool monitor_changed(const FrameData& data) {
  // Without a remembered monitor, the change is reported as a monitor change.
  if (data.snap_monitor == nullptr) return true;
  return nearest_monitor(data.hwnd) != data.snap_monitor;
}

}  // namespace zel
