// The frame's exports, called by the host's Java code through the foreign-function interface.
#include "frame_routines.h"

#include <dwmapi.h>

#include <cstdlib>

#include "frame_geometry.h"
#include "frame_record.h"
#include "install_count.h"
#include "library_entry.h"
#include "subclass_chain.h"
#include "zel_frame.h"

namespace zel {

namespace {

// Not in every SDK's dwmapi.h; the values are the system's.
constexpr DWORD dwm_window_corner_preference = 33;
constexpr DWORD dwm_corner_round = 2;

HWND as_window(void* hwnd) { return static_cast<HWND>(hwnd); }

void request_round_corners(HWND hwnd) {
  const DWORD preference = dwm_corner_round;
  DwmSetWindowAttribute(hwnd, dwm_window_corner_preference, &preference, sizeof(preference));
}

void add_clip_styles(HWND hwnd) {
  const auto current = static_cast<uint32_t>(GetWindowLongW(hwnd, GWL_STYLE));
  if ((current & style::clip_siblings_and_children) != style::clip_siblings_and_children) {
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(current | style::clip_siblings_and_children));
  }
}

}  // namespace

}  // namespace zel

using namespace zel;

extern "C" {

void zel_init(void) { frame_lock_ensure(); }

// The lock lives as long as the library (a window procedure or a posted sync on another thread
// may hold it at any time), and the library stays mapped once a window ran its procedures, so
// cleanup has nothing to do.
void zel_cleanup(void) {}

int32_t zel_install(void* window, FrameEventCallback event_callback, int32_t round_corners) {
  if (window == nullptr) return ZEL_ERR_NULL_WINDOW;
  const HWND hwnd = as_window(window);
  frame_lock_ensure();
  if (find_frame_data(hwnd) != nullptr) return ZEL_ERR_RECORD_STATE;

  auto* data = static_cast<FrameData*>(std::calloc(1, sizeof(FrameData)));
  if (data == nullptr) return ZEL_ERR_NO_MEMORY;
  data->hwnd = hwnd;
  data->event_callback = event_callback;
  data->round_corners = round_corners;
  data->frame_thickness = -1;
  data->dpi = -1;
  data->taskbar_state = -1;
  // Until the swap records what it replaced, a message that reaches frame_wnd_proc early
  // (handed to it before an earlier uninstall put the old procedure back) goes there too.
  if (const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)); current != &frame_wnd_proc) {
    data->prev_proc = current;
  }

  // Attached first: the new procedure finds the record from its very first message, and
  // where to pass messages on is recorded before the swap.
  attach_frame_data(hwnd, data);
  const LinkResult linked =
      link_procedure(hwnd, &frame_wnd_proc, [data](WNDPROC next) { data->prev_proc = next; });
  if (linked == LinkResult::failed) {
    detach_frame_data(hwnd);
    release_frame_data(data);
    return ZEL_ERR_SUBCLASS_FAILED;
  }

  add_clip_styles(hwnd);
  if (round_corners != 0) request_round_corners(hwnd);
  frame_thickness_for(*data);
  install_count_add();
  request_frame_change(hwnd);
  return ZEL_OK;
}

int32_t zel_uninstall(void* window) {
  if (window == nullptr) return ZEL_ERR_NULL_WINDOW;
  const HWND hwnd = as_window(window);
  // Claimed: the window procedure now only passes messages on, and no second removal runs.
  FrameData* data = claim_frame_data(hwnd);
  if (data == nullptr) return ZEL_ERR_RECORD_STATE;

  // The previous procedure is put back only while the frame's is the current one; a later
  // subclass keeps the frame's procedure in the chain as a pass-through.
  unlink_procedure(hwnd, &frame_wnd_proc, data->prev_proc, false, [hwnd] { detach_frame_data(hwnd); });
  request_frame_change(hwnd);
  install_count_remove();
  // The brush goes with the record, once no message still uses it.
  release_frame_data(data);
  return ZEL_OK;
}

void zel_set_title_bar(void* window, const TitleBarLayout* layout) {
  if (window == nullptr || layout == nullptr) return;
  FrameData* data = find_frame_data(as_window(window));
  if (data == nullptr) return;
  data->layout = frame_layout_from(*layout);
  data->caption_test = layout->caption_test;
}

void zel_set_background(void* window, int32_t color) {
  if (window == nullptr) return;
  FrameData* data = find_frame_data(as_window(window));
  if (data == nullptr) return;
  const HBRUSH previous = data->background_brush;
  // A failed creation stores null, which switches the erase fill off.
  data->background_brush = CreateSolidBrush(static_cast<COLORREF>(color));
  if (previous != nullptr) DeleteObject(previous);
}

int32_t zel_update_frame(void* window) { return request_frame_change(as_window(window)) ? 1 : 0; }

int32_t zel_get_install_count(void) { return install_count_read(); }

}  // extern "C"
