#include "eme_browser_windows.h"

namespace eme_test {

namespace {
constexpr wchar_t host_class[] = L"ZelEmeVisualHost";
constexpr wchar_t browser_class[] = L"ZelEmeVisualBrowser";

LRESULT CALLBACK host_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  host_seen().push_back({hwnd, message, wparam, lparam, 0, 0});
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A null value means no hook. set_browser_reaction replaces it.
BrowserReaction reaction = nullptr;

// The hook runs before recording. Messages it causes in browser windows are therefore listed
// before the message that triggered it.
LRESULT CALLBACK browser_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (reaction != nullptr) reaction(hwnd, message);
  UINT pos_flags = 0;
  int pos_height = 0;
  if ((message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED) && lparam != 0) {
    pos_flags = reinterpret_cast<const WINDOWPOS*>(lparam)->flags;
    pos_height = reinterpret_cast<const WINDOWPOS*>(lparam)->cy;
  }
  seen().push_back({hwnd, message, wparam, lparam, pos_flags, pos_height});
  // Only the update rectangle is filled with browser_paint. A pixel that still shows
  // browser_background means WM_PAINT did not draw there.
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH brush = CreateSolidBrush(browser_paint);
    FillRect(dc, &ps.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The static flag makes registration happen once per process. The second class reuses wc's
// instance and cursor.
void ensure_classes() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = host_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hbrBackground = CreateSolidBrush(host_background);
  wc.lpszClassName = host_class;
  RegisterClassW(&wc);
  wc.lpfnWndProc = browser_proc;
  wc.hbrBackground = CreateSolidBrush(browser_background);
  wc.lpszClassName = browser_class;
  RegisterClassW(&wc);
  registered = true;
}
}  // namespace

// Function-local statics are created on first use. Nothing in this file removes entries.
std::vector<Seen>& seen() {
  static std::vector<Seen> list;
  return list;
}

std::vector<Seen>& host_seen() {
  static std::vector<Seen> list;
  return list;
}

namespace {
int count_in(const std::vector<Seen>& list, HWND hwnd, UINT message) {
  int n = 0;
  for (const Seen& s : list) {
    if (s.hwnd == hwnd && s.message == message) ++n;
  }
  return n;
}
}  // namespace

int seen_count(HWND hwnd, UINT message) { return count_in(seen(), hwnd, message); }
int host_seen_count(HWND hwnd, UINT message) { return count_in(host_seen(), hwnd, message); }

HWND create_host(int x, int y, int width, int height) {
  ensure_classes();
  HWND hwnd = CreateWindowExW(0, host_class, L"eme host", WS_POPUP | WS_CLIPCHILDREN, x, y, width, height, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  pump_messages();
  return hwnd;
}

HWND create_browser(HWND parent, int x, int y, int width, int height, bool visible) {
  ensure_classes();
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
  HWND hwnd = CreateWindowExW(0, browser_class, L"", style, x, y, width, height, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  pump_messages();
  return hwnd;
}

void set_browser_reaction(BrowserReaction r) { reaction = r; }

HWND create_top_level_browser(int x, int y, int width, int height) {
  ensure_classes();
  HWND hwnd = CreateWindowExW(0, browser_class, L"", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  pump_messages();
  return hwnd;
}

// Stops at the limit or when the queue is empty. For example, with three messages queued and a
// limit of 2, it returns 2 and one message stays queued.
int pump_at_most(int limit) {
  MSG msg;
  int n = 0;
  while (n < limit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++n;
  }
  return n;
}

// Runs until the queue is empty, so messages posted while dispatching are handled too. A window
// that posts on every message would keep this loop running.
void pump_messages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// RDW_UPDATENOW paints synchronously, including the children. The pump then handles anything
// queued by that painting.
void repaint(HWND hwnd) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  pump_messages();
}

// Reads what is on screen through the window's DC. A point outside the visible area yields
// CLR_INVALID.
COLORREF pixel(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return colour;
}

// Maps both corners from screen coordinates into the parent's client area. For a top-level window
// GetParent is null, and the rectangle stays in screen coordinates.
RECT rect_in_parent(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace eme_test
