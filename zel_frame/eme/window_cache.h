// The library's own copy of what its window properties say, for the hot paths. A property
// read is a round trip to the window server under Wine (about 30 us, against 0.1 us for a
// window long), and the window procedures would pay it several times per message. The
// properties stay the record for everyone else; every write goes to both, the window
// procedures and the syncs read the copy.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zel {

struct EmeData;
struct EmePaintState;

struct CachedWindow {
  WNDPROC saved_proc;         // "ZelEmeChildProc"
  EmePaintState* paint_state; // "ZelEmePaintState"
  EmeData* host_data;         // "ZelEmeData"
  int32_t managed;            // "ZelEmeManaged"
  int32_t managed_hidden;     // "ZelEmeManagedHidden"
};

// What the library has put on the window; all zero for a window it never touched.
CachedWindow cached_window(HWND window);

void cache_saved_proc(HWND window, WNDPROC saved);
void cache_paint_state(HWND window, EmePaintState* state);
void cache_host_data(HWND window, EmeData* data);
void cache_managed(HWND window, bool managed);
void cache_managed_hidden(HWND window, bool hidden);
// The window is gone: forget everything about it.
void forget_window(HWND window);

}  // namespace zel
