// Real top-level windows for the Wine tests, with a log of what the window's own procedure,
// extra subclasses and the frame's event callback saw, in order.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame_data.h"
#include "zel_frame.h"

namespace zel_test {

struct Entry {
  std::string who;  // "class", "event", "front", "behind", "caption"
  UINT what;        // message, or event code
  WPARAM wparam;
  LPARAM lparam;
};

std::vector<Entry>& log();
void clear_log();
// Entries of one source, in order.
std::vector<Entry> entries_of(const std::string& who);
// Index of the first entry of `who` with `what`, or -1.
int index_of(const std::string& who, UINT what);

// The window's class procedure. It records every message it gets and keeps those that
// would start modal loops or close the window (non-client clicks, system commands) to itself.
LRESULT CALLBACK class_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Class background: white, so the frame's own fill is told apart.
constexpr COLORREF class_background = RGB(255, 255, 255);

// A visible top-level window at (x, y) of the given outer size.
HWND create_test_window(DWORD style = WS_OVERLAPPEDWINDOW, int x = 100, int y = 100, int width = 1000,
                        int height = 600);

void pump_messages();

// The FrameEventCallback of the tests: records each event.
void record_event(void* hwnd, int32_t code, uint64_t wparam, int64_t lparam);

// The frame's record of a window, read through its window property.
inline zel::FrameData* frame_record(HWND hwnd) {
  return static_cast<zel::FrameData*>(GetPropW(hwnd, L"ZelFrameData"));
}

// Resize-border thickness the frame must use: the same system calls, never fixed numbers.
int expected_thickness(HWND hwnd);

RECT window_rect(HWND hwnd);
// The client rectangle in screen coordinates.
RECT client_screen_rect(HWND hwnd);

inline LPARAM screen_point(int x, int y) { return MAKELPARAM(x, y); }

}  // namespace zel_test
