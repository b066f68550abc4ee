// child_wnd_proc: the subclass of every hooked browser window. The order of the steps is
// fixed: destruction first, then the posted sync, the position and show filters, the input
// refusals while a host text component has the focus, the erase and paint answers, and last
// everything else with the resize report.
#include "eme_routines.h"
#include "subclass_chain.h"

namespace zel {

namespace {

// The syncs still on their way to a window that is going: requested again from another child.
void request_again(const std::vector<WindowHandle>& hosts) {
  for (WindowHandle host : hosts) request_sync_for(host);
}

// The hook goes with the window: the saved procedure is put back before it sees the message
// (while the library's is the current one), and nothing of the library is left on a window
// that no longer exists.
LRESULT on_nc_destroy(HWND window, WNDPROC saved, WPARAM wparam, LPARAM lparam) {
  const std::vector<WindowHandle> syncs = posted_syncs().drop(window);
  note_child_destroyed(window);
  unlink_at_destroy(window, &child_wnd_proc, saved);
  RemovePropW(window, child_proc_property);
  RemovePropW(window, managed_property);
  RemovePropW(window, managed_hidden_property);
  RemovePropW(window, host_ptr_property);
  forget_window(window);
  forget_hook_holds(window);
  release_paint_state(static_cast<EmePaintState*>(RemovePropW(window, paint_state_property)));
  request_again(syncs);
  return call_next(saved, window, WM_NCDESTROY, wparam, lparam);
}

// The library's procedure on a window it no longer hooks: it stays in the chain behind a
// later subclass, or until a posted sync has arrived, and passes everything else on.
LRESULT pass_through(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == EME_SYNC_MESSAGE) {
    posted_syncs().handled(window, reinterpret_cast<HWND>(wparam));
    run_posted_sync(wparam);
    pass_through_target(window, &child_wnd_proc, !posted_syncs().pending(window));
    return 0;
  }
  if (message == WM_NCDESTROY) {
    const std::vector<WindowHandle> syncs = posted_syncs().drop(window);
    const WNDPROC next = pass_through_target(window, &child_wnd_proc, false);
    unlink_at_destroy(window, &child_wnd_proc, next);
    request_again(syncs);
    return call_next(next, window, message, wparam, lparam);
  }
  const WNDPROC next = pass_through_target(window, &child_wnd_proc, !posted_syncs().pending(window));
  return call_next(next, window, message, wparam, lparam);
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
  if (saved == nullptr) return pass_through(window, message, wparam, lparam);
  EmePaintState* state = hooked.paint_state;

  if (message == WM_NCDESTROY) return on_nc_destroy(window, saved, wparam, lparam);
  if (message == EME_SYNC_MESSAGE) {
    posted_syncs().handled(window, reinterpret_cast<HWND>(wparam));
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
  const LRESULT result = call_next(saved, window, message, wparam, lparam);
  if (size_report) report_resize(window);
  return result;
}

}  // namespace zel
