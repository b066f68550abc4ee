// The per-window frame record, attached to the window as the property "ZelFrameData".
#pragma once

#include <windows.h>

#include <cstdint>

#include "frame_layout.h"
#include "zel_frame.h"

namespace zel {

inline constexpr wchar_t frame_data_property[] = L"ZelFrameData";

struct FrameData {
  HWND hwnd;
  WNDPROC prev_proc;
  FrameEventCallback event_callback;
  FrameLayout layout;
  CaptionTestCallback caption_test;
  HBRUSH background_brush;
  int32_t frame_thickness;  // -1: invalid
  int32_t dpi;              // -1: invalid
  int32_t taskbar_state;    // ABM_GETSTATE at the loop's start; -1: invalid
  HMONITOR snap_monitor;
  RECT snap_monitor_rect;
  int32_t autohide_edges[4];  // left, top, right, bottom
  int32_t snap_zoomed;
  int32_t in_size_move;
  int32_t moved_in_loop;
  int32_t detached;  // claimed by zel_uninstall or the teardown: messages only pass on
  int32_t round_corners;
  volatile LONG refs;  // the installation's reference and one per message being handled
};

// The window's record, or null. Dereferenced only on the window's thread (the setters); the
// window procedure and the removals go through frame_record.h.
inline FrameData* find_frame_data(HWND hwnd) { return static_cast<FrameData*>(GetPropW(hwnd, frame_data_property)); }

inline void raise_frame_event(const FrameData& data, int32_t code, WPARAM wparam, LPARAM lparam) {
  if (data.event_callback != nullptr) {
    data.event_callback(data.hwnd, code, static_cast<uint64_t>(wparam), static_cast<int64_t>(lparam));
  }
}

}  // namespace zel
