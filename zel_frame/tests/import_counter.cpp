/*
 * Counts how often zel_frame.dll calls seven user32 functions and SHAppBarMessage from shell32.
 * install finds the DLL, which must already be loaded, and rewrites each of its import slots to
 * point at a counted_* forwarder. The slot's previous target is kept in the matching real_*
 * pointer. Each forwarder increments one field of the shared tally and then calls through, so the
 * DLL behaves as before. reset zeroes the tally between measurements, and counts returns a
 * reference to it.
 */
#include "import_counter.h"

#include "import_slot.h"

#include <windows.h>

#include <shellapi.h>

namespace import_counter {

namespace {

// The one tally every forwarder increments; reset replaces it and counts() returns it by
// reference, so a caller sees later increments too.
Counts current;

using GetWindowRectFn = BOOL(WINAPI*)(HWND, LPRECT);
using GetWindowLongFn = LONG(WINAPI*)(HWND, int);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using MonitorFromWindowFn = HMONITOR(WINAPI*)(HWND, DWORD);
using GetMonitorInfoFn = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
using IsZoomedFn = BOOL(WINAPI*)(HWND);
using AppBarMessageFn = UINT_PTR(WINAPI*)(DWORD, PAPPBARDATA);

// Filled by import_slot::route only when that slot is rewritten; a forwarder is reachable only
// through its slot.
GetWindowRectFn real_get_window_rect;
GetWindowLongFn real_get_window_long;
GetDpiForWindowFn real_get_dpi;
GetSystemMetricsForDpiFn real_get_metrics;
MonitorFromWindowFn real_monitor_from_window;
GetMonitorInfoFn real_get_monitor_info;
IsZoomedFn real_is_zoomed;
AppBarMessageFn real_app_bar;

BOOL WINAPI counted_get_window_rect(HWND hwnd, LPRECT rect) {
  ++current.window_rect;
  return real_get_window_rect(hwnd, rect);
}
LONG WINAPI counted_get_window_long(HWND hwnd, int index) {
  ++current.window_long;
  return real_get_window_long(hwnd, index);
}
UINT WINAPI counted_get_dpi(HWND hwnd) {
  ++current.dpi;
  return real_get_dpi(hwnd);
}
int WINAPI counted_get_metrics(int index, UINT dpi) {
  ++current.system_metrics;
  return real_get_metrics(index, dpi);
}
HMONITOR WINAPI counted_monitor_from_window(HWND hwnd, DWORD flags) {
  ++current.monitor_from_window;
  return real_monitor_from_window(hwnd, flags);
}
BOOL WINAPI counted_get_monitor_info(HMONITOR monitor, LPMONITORINFO info) {
  ++current.monitor_info;
  return real_get_monitor_info(monitor, info);
}
BOOL WINAPI counted_is_zoomed(HWND hwnd) {
  ++current.is_zoomed;
  return real_is_zoomed(hwnd);
}
UINT_PTR WINAPI counted_app_bar(DWORD message, PAPPBARDATA data) {
  ++current.app_bar;
  return real_app_bar(message, data);
}


}  // namespace

bool install() {
  // The lambda runs once per process, so a later install returns the first result even if that was
  // false.
  static const bool routed = [] {
    // GetModuleHandleW only finds a module already mapped; it does not load one, so the test must
    // have loaded zel_frame.dll first.
    HMODULE frame = GetModuleHandleW(L"zel_frame.dll");
    if (frame == nullptr) return false;
    // && stops at the first failed route: the imports after it are not routed, and the ones before
    // it stay routed.
    return import_slot::route(frame, "user32.dll", "GetWindowRect", &counted_get_window_rect, real_get_window_rect) &&
           import_slot::route(frame, "user32.dll", "GetWindowLongW", &counted_get_window_long, real_get_window_long) &&
           import_slot::route(frame, "user32.dll", "GetDpiForWindow", &counted_get_dpi, real_get_dpi) &&
           import_slot::route(frame, "user32.dll", "GetSystemMetricsForDpi", &counted_get_metrics, real_get_metrics) &&
           import_slot::route(frame, "user32.dll", "MonitorFromWindow", &counted_monitor_from_window, real_monitor_from_window) &&
           import_slot::route(frame, "user32.dll", "GetMonitorInfoW", &counted_get_monitor_info, real_get_monitor_info) &&
           import_slot::route(frame, "user32.dll", "IsZoomed", &counted_is_zoomed, real_is_zoomed) &&
           import_slot::route(frame, "shell32.dll", "SHAppBarMessage", &counted_app_bar, real_app_bar);
  }();
  return routed;
}

// Assigning a value-initialised Counts sets every field back to its default of 0.
void reset() { current = Counts{}; }

const Counts& counts() { return current; }

}  // namespace import_counter
