// child_wnd_proc: the subclass of every hooked browser window. The order of the steps is
// fixed: destruction first, then the posted sync, the position and show filters, the input
// refusals while a host text component has the focus, the erase and paint answers, and last
// everything else with the resize report.
#include "eme_routines.h"

namespace zel {

namespace {

LRESULT pass_on(WNDPROC saved, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (saved != nullptr) return CallWindowProcW(saved, window, message, wparam, lparam);
  return DefWindowProcW(window, message, wparam, lparam);
}

// The hook goes with the window: the saved procedure is put back before it sees the
// message, so nothing of the library is left on a window that no longer exists.
LRESULT on_nc_destroy(HWND window, WNDPROC saved, WPARAM wparam, LPARAM lparam) {
  if (saved != nullptr) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
    RemovePropW(window, child_proc_property);
  }
  RemovePropW(window, managed_property);
  RemovePropW(window, managed_hidden_property);
  RemovePropW(window, host_ptr_property);
  forget_window(window);
  release_paint_state(static_cast<EmePaintState*>(RemovePropW(window, paint_state_property)));
  return pass_on(saved, window, WM_NCDESTROY, wparam, lparam);
}

void on_position_changing(HWND window, EmePaintState* state, WINDOWPOS& pos) {
  if (state != nullptr) note_hiding(state, pos);
  filter_geometry(window, pos);
  filter_hidden_show(window, pos);
}

}  // namespace

LRESULT CALLBACK child_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // "ZelEmeChildProc" and "ZelEmePaintState", read from the library's copy: one lookup for
  // every message instead of two property reads.
  const CachedWindow hooked = cached_window(window);
  const WNDPROC saved = hooked.saved_proc;
  EmePaintState* state = hooked.paint_state;

  if (message == WM_NCDESTROY) return on_nc_destroy(window, saved, wparam, lparam);
  if (message == EME_SYNC_MESSAGE) {
    run_posted_sync(wparam);
    return 0;
  }
  if (message == WM_SHOWWINDOW && state != nullptr) {
    note_show_window(state, wparam);
  } else if (message == WM_WINDOWPOSCHANGING && lparam != 0) {
    on_position_changing(window, state, *reinterpret_cast<WINDOWPOS*>(lparam));
  }
  if (eme_state.text_focused.load() == 1) {
    LRESULT result = 0;
    if (refuse_activation(window, message, wparam, lparam, &result)) return result;
    if (forward_key(window, message, wparam, lparam, &result)) return result;
  }
  if (message == WM_ERASEBKGND) return erase_hooked_background(window, wparam);
  if (message == WM_PAINT && state != nullptr) return paint_hooked_window(window, state);

  const bool size_report = is_size_report(window, message, lparam);
  const LRESULT result = pass_on(saved, window, message, wparam, lparam);
  if (size_report) report_resize(window);
  return result;
}

}  // namespace zel
