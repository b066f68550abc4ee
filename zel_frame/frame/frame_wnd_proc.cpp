#include "frame_routines.h"

#include <dwmapi.h>

#include <cstdlib>

#include "client_mouse.h"
#include "hit_test_decision.h"
#include "install_count.h"

namespace zel {

namespace {

constexpr UINT redraw_now_flags = RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW;
static_assert(redraw_now_flags == 0x181, "synchronous repaint of the window and its children");

LRESULT pass_on(const FrameData& data, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return CallWindowProcW(data.prev_proc, hwnd, message, wparam, lparam);
}

void invalidate_caches(FrameData& data) {
  invalidate_frame_metrics(data);
  data.taskbar_state = -1;
}

void on_move(FrameData& data) {
  if (data.in_size_move == 0) return;
  data.moved_in_loop = 1;
  if (monitor_changed(data)) {
    invalidate_caches(data);
    data.snap_monitor = MonitorFromWindow(data.hwnd, MONITOR_DEFAULTTONEAREST);
  }
}

LRESULT on_size(FrameData& data, HWND hwnd, WPARAM wparam, LPARAM lparam) {
  const LRESULT result = pass_on(data, hwnd, WM_SIZE, wparam, lparam);
  raise_frame_event(data, ZEL_EVENT_SIZE, wparam, lparam);
  if (data.in_size_move != 0) {
    // Paint the new size now and wait for the compositor, so a live resize shows content
    // (or the host's background) instead of stale or black areas.
    RedrawWindow(hwnd, nullptr, nullptr, redraw_now_flags);
    DwmFlush();
  }
  return result;
}

LRESULT on_erase_background(FrameData& data, HWND hwnd, WPARAM wparam, LPARAM lparam) {
  if (data.in_size_move == 0 || data.background_brush == nullptr) {
    return pass_on(data, hwnd, WM_ERASEBKGND, wparam, lparam);
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(reinterpret_cast<HDC>(wparam), &client, data.background_brush);
  return 1;
}

LRESULT on_exit_size_move(FrameData& data, HWND hwnd, WPARAM wparam, LPARAM lparam) {
  data.in_size_move = 0;
  data.moved_in_loop = 0;
  DwmFlush();
  raise_frame_event(data, ZEL_EVENT_EXIT_SIZE_MOVE, wparam, lparam);
  return pass_on(data, hwnd, WM_EXITSIZEMOVE, wparam, lparam);
}

LRESULT on_nc_button(FrameData& data, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!forwards_button(wparam)) return pass_on(data, hwnd, message, wparam, lparam);
  forward_to_client(hwnd, message == WM_NCLBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP, lparam);
  return 0;
}

LRESULT on_nc_right_button_up(FrameData& data, HWND hwnd, WPARAM wparam, LPARAM lparam) {
  if (opens_window_menu(wparam)) {
    const Point at = point_from_lparam(static_cast<int64_t>(lparam));
    show_system_menu(hwnd, at.x, at.y);
  }
  return pass_on(data, hwnd, WM_NCRBUTTONUP, wparam, lparam);
}

// The record goes with the window: the previous procedure is put back and sees the message
// first, so the host's destruction event is the last thing the frame ever reports.
LRESULT tear_down(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* data = static_cast<FrameData*>(RemovePropW(hwnd, frame_data_property));
  if (data == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);

  const FrameEventCallback callback = data->event_callback;
  const WNDPROC prev_proc = data->prev_proc;
  const HBRUSH brush = data->background_brush;
  data->event_callback = nullptr;
  data->background_brush = nullptr;
  data->detached = 1;

  LRESULT result = 0;
  if (prev_proc != nullptr) {
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev_proc));
    result = CallWindowProcW(prev_proc, hwnd, message, wparam, lparam);
  } else {
    result = DefWindowProcW(hwnd, message, wparam, lparam);
  }
  if (callback != nullptr) {
    callback(hwnd, ZEL_EVENT_DESTROYED, static_cast<uint64_t>(wparam), static_cast<int64_t>(lparam));
  }
  if (brush != nullptr) DeleteObject(brush);
  install_count_remove();
  std::free(data);
  return result;
}

}  // namespace

LRESULT CALLBACK frame_wnd_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  FrameData* found = find_frame_data(hwnd);
  if (found == nullptr || found->detached != 0) return DefWindowProcW(hwnd, message, wparam, lparam);
  FrameData& data = *found;

  switch (message) {
    case WM_MOVE:
    case WM_MOVING:
      on_move(data);
      return pass_on(data, hwnd, message, wparam, lparam);
    case WM_SIZE:
      return on_size(data, hwnd, wparam, lparam);
    case WM_ERASEBKGND:
      return on_erase_background(data, hwnd, wparam, lparam);
    case WM_SETTINGCHANGE:
      invalidate_caches(data);
      raise_frame_event(data, ZEL_EVENT_SETTING_CHANGED, wparam, lparam);
      return pass_on(data, hwnd, message, wparam, lparam);
    case WM_GETMINMAXINFO:
      return fill_min_max_info(hwnd, reinterpret_cast<MINMAXINFO*>(lparam));
    case WM_NCDESTROY:
      return tear_down(hwnd, message, wparam, lparam);
    case WM_NCCALCSIZE:
      return calc_client_rect(data, hwnd, wparam, lparam);
    case WM_NCHITTEST:
      return hit_test(data, hwnd, lparam);
    case WM_NCMOUSEMOVE:
      if (forwards_mouse_move(wparam)) forward_to_client(hwnd, WM_MOUSEMOVE, lparam);
      return pass_on(data, hwnd, message, wparam, lparam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
      return on_nc_button(data, hwnd, message, wparam, lparam);
    case WM_NCRBUTTONUP:
      return on_nc_right_button_up(data, hwnd, wparam, lparam);
    case WM_ENTERSIZEMOVE:
      data.in_size_move = 1;
      snapshot_size_move(data);
      raise_frame_event(data, ZEL_EVENT_ENTER_SIZE_MOVE, wparam, lparam);
      return pass_on(data, hwnd, message, wparam, lparam);
    case WM_EXITSIZEMOVE:
      return on_exit_size_move(data, hwnd, wparam, lparam);
    case WM_DPICHANGED:
      invalidate_caches(data);
      raise_frame_event(data, ZEL_EVENT_DPI_CHANGED, wparam, lparam);
      return pass_on(data, hwnd, message, wparam, lparam);
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      raise_frame_event(data, ZEL_EVENT_COLORIZATION_CHANGED, wparam, lparam);
      return pass_on(data, hwnd, message, wparam, lparam);
    default:
      return pass_on(data, hwnd, message, wparam, lparam);
  }
}

}  // namespace zel
