#include "import_counter.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>

namespace import_counter {

namespace {

Counts current;

using GetWindowRectFn = BOOL(WINAPI*)(HWND, LPRECT);
using GetWindowLongFn = LONG(WINAPI*)(HWND, int);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using MonitorFromWindowFn = HMONITOR(WINAPI*)(HWND, DWORD);
using GetMonitorInfoFn = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
using IsZoomedFn = BOOL(WINAPI*)(HWND);
using AppBarMessageFn = UINT_PTR(WINAPI*)(DWORD, PAPPBARDATA);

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

// Swaps one import slot of `module`; stores the real function in `original`.
template <typename Fn>
bool route(HMODULE module, const char* dll, const char* name, Fn replacement, Fn& original) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); desc->Name != 0;
       ++desc) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + desc->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), name) != 0) continue;
      DWORD protection = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &protection)) {
        return false;
      }
      original = reinterpret_cast<Fn>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protection, &protection);
      return true;
    }
  }
  return false;
}

}  // namespace

bool install() {
  static const bool routed = [] {
    HMODULE frame = GetModuleHandleW(L"zel_frame.dll");
    if (frame == nullptr) return false;
    return route(frame, "user32.dll", "GetWindowRect", &counted_get_window_rect, real_get_window_rect) &&
           route(frame, "user32.dll", "GetWindowLongW", &counted_get_window_long, real_get_window_long) &&
           route(frame, "user32.dll", "GetDpiForWindow", &counted_get_dpi, real_get_dpi) &&
           route(frame, "user32.dll", "GetSystemMetricsForDpi", &counted_get_metrics, real_get_metrics) &&
           route(frame, "user32.dll", "MonitorFromWindow", &counted_monitor_from_window, real_monitor_from_window) &&
           route(frame, "user32.dll", "GetMonitorInfoW", &counted_get_monitor_info, real_get_monitor_info) &&
           route(frame, "user32.dll", "IsZoomed", &counted_is_zoomed, real_is_zoomed) &&
           route(frame, "shell32.dll", "SHAppBarMessage", &counted_app_bar, real_app_bar);
  }();
  return routed;
}

void reset() { current = Counts{}; }

const Counts& counts() { return current; }

}  // namespace import_counter
