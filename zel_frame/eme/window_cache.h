// The library's own copy of what its window properties say, for the hot paths. A property
// read is a round trip to the window server under Wine (about 30 us, against 0.1 us for a
// window long), and the window procedures would pay it several times per message.
//
// The copy is kept only for windows that run one of the library's procedures (hooked browser
// windows and installed hosts): only their destruction reaches the library, so only for them
// can the copy go with the window. It is made from the window's properties when the window is
// hooked and dropped when it is let go, so a later window that gets the same handle never
// inherits it. The properties stay the record for everyone else; every write goes to both.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zel {

struct EmeData;
struct EmePaintState;

struct CachedWindow {
  WNDPROC saved_proc;          // "ZelEmeChildProc": non-null exactly while the window is hooked
  EmePaintState* paint_state;  // "ZelEmePaintState"
  EmeData* host_data;          // "ZelEmeData"
  int32_t managed;             // "ZelEmeManaged"
  int32_t managed_hidden;      // "ZelEmeManagedHidden"
};

// What the library knows of the window; all zero for a window that runs none of its procedures.
CachedWindow cached_window(HWND window);

// The window is hooked and passes messages on to `saved` (null: it is not hooked after all).
// Writes "ZelEmeChildProc" and, when the window was not hooked before (by its property: a copy
// may be left from a window that had the handle and went unseen), copies its other properties.
void record_hooked(HWND window, WNDPROC saved);
// The window is let go: "ZelEmeChildProc" is removed and the copy of its properties dropped
// (the host's record stays while the window is an installed host).
void record_unhooked(HWND window);

// Writes the property and, for a window with a copy, the copy. record_paint_state answers
// whether the property could be set (removing always succeeds).
bool record_paint_state(HWND window, EmePaintState* state);
void record_host_data(HWND window, EmeData* data);
void record_managed(HWND window, bool managed);
void record_managed_hidden(HWND window, bool hidden);

// The window is being destroyed, or is gone: the copy goes with it. Returns what the copy said
// (all zero when there was none), to one caller only.
CachedWindow forget_window(HWND window);

}  // namespace zel
