#include "frame_routines.h"

#include <dwmapi.h>

#include "client_mouse.h"
#include "frame_record.h"
#include "hit_test_decision.h"
#include "install_count.h"
#include "subclass_chain.h"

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
// first, so the host's destruction event is the last thing the frame ever reports. The
// caller's reference keeps the record alive until it returns.
LRESULT tear_down(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, WNDPROC prev_proc) {
  FrameData* data = claim_frame_data(hwnd);
  if (data == nullptr) {
    // Being removed on another thread: the window goes anyway, so its procedure leaves.
    unlink_at_destroy(hwnd, &frame_wnd_proc, prev_proc);
    return call_next(prev_proc, hwnd, message, wparam, lparam);
  }

  const FrameEventCallback callback = data->event_callback;
  data->event_callback = nullptr;
  unlink_at_destroy(hwnd, &frame_wnd_proc, prev_proc);
  detach_frame_data(hwnd);
  const LRESULT result = call_next(prev_proc, hwnd, message, wparam, lparam);
  if (callback != nullptr) {
    callback(hwnd, ZEL_EVENT_DESTROYED, static_cast<uint64_t>(wparam), static_cast<int64_t>(lparam));
  }
  install_count_remove();
  release_frame_data(data);  // the installation's reference; the brush goes with the last one
  return result;
}

}  // namespace

LRESULT CALLBACK frame_wnd_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const FrameDataRef found(hwnd);
  // No record: removed while a later subclass of the window kept the frame's procedure in the
  // chain.
  if (found.get() == nullptr) return pass_through_message(hwnd, &frame_wnd_proc, message, wparam, lparam);
  FrameData& data = *found.get();
  // Being removed: every message goes on to the previous procedure, which takes over.
  if (data.detached != 0) {
    if (message == WM_NCDESTROY) unlink_at_destroy(hwnd, &frame_wnd_proc, data.prev_proc);
    return call_next(data.prev_proc, hwnd, message, wparam, lparam);
  }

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
      return fill_min_max_info(data, hwnd, wparam, reinterpret_cast<MINMAXINFO*>(lparam));
    case WM_NCDESTROY:
      return tear_down(hwnd, message, wparam, lparam, data.prev_proc);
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
