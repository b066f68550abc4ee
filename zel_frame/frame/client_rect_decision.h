// The client rectangle of a framed window (WM_NCCALCSIZE), decided from gathered facts.
#pragma once

#include <cstdint>

#include "frame_geometry.h"

namespace zel {

// Taskbar state as remembered by the frame: the ABM_GETSTATE result, or invalid.
constexpr int32_t taskbar_state_invalid = -1;
constexpr int32_t taskbar_autohide_bit = 1;

inline bool taskbar_autohides(int32_t taskbar_state) { return (taskbar_state & taskbar_autohide_bit) != 0; }

// Monitor edges that hold an auto-hide taskbar, in the order left, top, right, bottom.
struct AutoHideEdges {
  bool left;
  bool top;
  bool right;
  bool bottom;
};

struct ClientRectFacts {
  Rect proposed;  // the proposed window rectangle
  bool maximized;
  Rect monitor;              // the monitor the edges belong to
  bool autohide_taskbar;     // bit 0 of the taskbar state
  AutoHideEdges autohide_edges;
  bool round_corners;
  int32_t thickness;
};

Rect decide_client_rect(const ClientRectFacts& facts);

// Where WM_NCCALCSIZE takes the maximized state and the taskbar facts from.
enum class CalcSizeSource {
  fresh,               // IsZoomed and fresh taskbar queries for the nearest monitor
  snapshot,            // the facts remembered at the start of the size/move loop
  refreshed_snapshot,  // the loop's maximized state, taskbar facts taken anew for the nearest monitor
};

struct SizeMoveLoopFacts {
  bool in_size_move;
  bool moved_in_loop;
  bool has_snap_monitor;
  bool nearest_is_snap_monitor;
  bool snap_zoomed;
  int32_t taskbar_state;
};

CalcSizeSource choose_calc_size_source(const SizeMoveLoopFacts& facts);

}  // namespace zel
