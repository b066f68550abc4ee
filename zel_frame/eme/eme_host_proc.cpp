// host_wnd_proc: the host window's subclass. It notes the host's size/move loop for the sync
// strategy and keeps the host's erase from flashing the area a removed child left behind.
#include "eme_routines.h"
#include "subclass_chain.h"

namespace zel {

namespace {

// How long after a removal the host's erase paints the fill colour instead of its own.
constexpr uint64_t removal_erase_ms = 500;

// The host's procedure to pass on to, read under the lock: another thread may uninstall.
WNDPROC previous_procedure(HWND host, bool* installed) {
  EmeLock lock;
  const EmeData* data = find_eme_data(host);
  *installed = data != nullptr;
  return data != nullptr ? data->prev_proc : nullptr;
}

void set_in_size_move(HWND host, int32_t value) {
  EmeLock lock;
  if (EmeData* data = find_eme_data(host); data != nullptr) data->in_size_move = value;
}

// True while the erase window of the last removal is open; closes it once it has passed.
bool in_removal_erase_window(HWND host) {
  EmeLock lock;
  EmeData* data = find_eme_data(host);
  if (data == nullptr || data->removed_at == 0) return false;
  if (GetTickCount64() - data->removed_at < removal_erase_ms) return true;
  data->removed_at = 0;
  return false;
}

LRESULT fill_host(HWND host, WPARAM wparam) {
  RECT client{};
  GetClientRect(host, &client);
  FillRect(reinterpret_cast<HDC>(wparam), &client, get_fill_brush());
  return 1;
}

}  // namespace

LRESULT CALLBACK host_wnd_proc(HWND host, UINT message, WPARAM wparam, LPARAM lparam) {
  bool installed = false;
  WNDPROC previous = previous_procedure(host, &installed);
  // No record: uninstalled while a later subclass of the host kept this procedure in the chain.
  if (!installed) return pass_through_message(host, &host_wnd_proc, message, wparam, lparam);
  // Installed again while the procedure was still in the chain: the link knows where to go.
  if (previous == nullptr) previous = pass_through_target(host, &host_wnd_proc, false);

  switch (message) {
    case WM_ENTERSIZEMOVE:
      // Drag mode sends this itself and has set drag_mode first: not the host's own loop.
      if (eme_state.drag_mode.load() == 0) set_in_size_move(host, 1);
      break;
    case WM_EXITSIZEMOVE:
      set_in_size_move(host, 0);
      break;
    case WM_ERASEBKGND:
      if (in_removal_erase_window(host)) return fill_host(host, wparam);
      break;
    case WM_NCDESTROY:
      // The property goes with the window, and so does the library's copy of it, so that a
      // new window with a reused handle is never taken for this host. The record itself is
      // freed only by zel_eme_uninstall.
      unlink_at_destroy(host, &host_wnd_proc, previous);
      record_host_data(host, nullptr);
      break;
    default:
      break;
  }
  return call_next(previous, host, message, wparam, lparam);
}

}  // namespace zel
