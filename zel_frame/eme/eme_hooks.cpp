// Subclassing of browser windows: hook_window, unhook_window and the shared paint state.
#include <cstdlib>

#include "eme_routines.h"
#include "subclass_chain.h"

namespace zel {

namespace {

BOOL CALLBACK hook_one(HWND window, LPARAM state) {
  hook_window(window, reinterpret_cast<EmePaintState*>(state));
  return TRUE;
}

BOOL CALLBACK unhook_one(HWND window, LPARAM /*unused*/) {
  unhook_window(window);
  return TRUE;
}

WNDPROC as_procedure(HANDLE value) { return reinterpret_cast<WNDPROC>(value); }

}  // namespace

PostedSyncs& posted_syncs() {
  static auto* syncs = new PostedSyncs();  // lives as long as the process
  return *syncs;
}

void release_paint_state(EmePaintState* state) {
  if (state != nullptr && InterlockedDecrement(&state->refs) == 0) std::free(state);
}

void hook_window(HWND window, EmePaintState* state) {
  // The property, not the copy: someone else may have given the window a paint state.
  if (state != nullptr && GetPropW(window, paint_state_property) == nullptr) {
    if (record_paint_state(window, state)) InterlockedIncrement(&state->refs);
  }
  if (GetPropW(window, child_proc_property) != nullptr) return;

  // An early-paint subclass put on by another component drops out of the chain: messages go
  // on to the procedure it replaced. Only when it is the procedure the library replaces: a
  // window still passing through the library's procedure keeps where that passes on to.
  const WNDPROC early = is_passing_through(window, &child_wnd_proc)
                            ? nullptr
                            : as_procedure(GetPropW(window, early_paint_proc_property));
  // The first record is made before the swap; a second one means the swap replaced another
  // procedure than expected (or failed), and then the early-paint subclass is not skipped.
  bool first = true;
  bool skipped_early = false;
  const LinkResult linked = link_procedure(window, &child_wnd_proc, [&](WNDPROC next) {
    skipped_early = first && early != nullptr && next != nullptr;
    first = false;
    record_hooked(window, skipped_early ? early : next);
  });
  if (linked == LinkResult::linked && skipped_early) {
    RemovePropW(window, early_paint_proc_property);
    RemovePropW(window, early_paint_tick_property);
  }
}

void unhook_window(HWND window) {
  if (HANDLE saved = GetPropW(window, child_proc_property); saved != nullptr) {
    // A sync posted to this window is still to come: the library's procedure stays in the
    // chain until it has handled it, so the browser's own procedure never sees it.
    unlink_procedure(window, &child_wnd_proc, as_procedure(saved), posted_syncs().pending(window),
                     [window] { record_unhooked(window); });
  }
  auto* state = static_cast<EmePaintState*>(GetPropW(window, paint_state_property));
  if (state != nullptr) {
    record_paint_state(window, nullptr);
    release_paint_state(state);
  }
}

void hook_descendants(HWND window, EmePaintState* state) {
  EnumChildWindows(window, &hook_one, reinterpret_cast<LPARAM>(state));
}

void unhook_descendants(HWND window) { EnumChildWindows(window, &unhook_one, 0); }

}  // namespace zel
