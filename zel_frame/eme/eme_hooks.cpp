// Subclassing of browser windows: hook_window, unhook_window and the shared paint state.
#include <cstdlib>

#include "eme_routines.h"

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

void release_paint_state(EmePaintState* state) {
  if (state != nullptr && InterlockedDecrement(&state->refs) == 0) std::free(state);
}

void hook_window(HWND window, EmePaintState* state) {
  // The property, not the copy: someone else may have given the window a paint state.
  if (state != nullptr && GetPropW(window, paint_state_property) == nullptr) {
    if (SetPropW(window, paint_state_property, state)) {
      InterlockedIncrement(&state->refs);
      cache_paint_state(window, state);
    }
  }
  if (GetPropW(window, child_proc_property) != nullptr) return;

  const auto replaced =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&child_wnd_proc)));
  if (replaced == nullptr || replaced == &child_wnd_proc) return;

  // An early-paint subclass put on by another component drops out of the chain: messages go
  // on to the procedure it replaced.
  WNDPROC saved = replaced;
  if (HANDLE early = GetPropW(window, early_paint_proc_property); early != nullptr) {
    saved = as_procedure(early);
    RemovePropW(window, early_paint_proc_property);
    RemovePropW(window, early_paint_tick_property);
  }
  SetPropW(window, child_proc_property, reinterpret_cast<HANDLE>(saved));
  cache_saved_proc(window, saved);
}

void unhook_window(HWND window) {
  if (HANDLE saved = GetPropW(window, child_proc_property); saved != nullptr) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
    RemovePropW(window, child_proc_property);
    cache_saved_proc(window, nullptr);
  }
  cache_paint_state(window, nullptr);
  release_paint_state(static_cast<EmePaintState*>(RemovePropW(window, paint_state_property)));
}

void hook_descendants(HWND window, EmePaintState* state) {
  EnumChildWindows(window, &hook_one, reinterpret_cast<LPARAM>(state));
}

void unhook_descendants(HWND window) { EnumChildWindows(window, &unhook_one, 0); }

}  // namespace zel
