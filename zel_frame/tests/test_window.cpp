/*
 * Creates real top-level windows of one class whose procedure records every message it receives.
 * Those records share one process-wide log with the frame events that record_event adds. Entries
 * are kept in arrival order, so tests can compare positions with index_of; clear_log empties the
 * log between steps. The remaining helpers read window geometry with the same system calls the
 * frame uses.
 */
#include "test_window.h"

namespace zel_test {

namespace {
constexpr wchar_t class_name[] = L"ZelFrameTestWindow";

void ensure_class() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = class_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  // The brush matches class_background, so pixels the frame fills can be told apart from the
  // class's own erase.
  wc.hbrBackground = CreateSolidBrush(class_background);
  wc.lpszClassName = class_name;
  RegisterClassW(&wc);
  registered = true;
}
}  // namespace

// Every window and the event callback append to this single vector, so their entries interleave in
// the order they happened.
std::vector<Entry>& log() {
  static std::vector<Entry> entries;
  return entries;
}

void clear_log() { log().clear(); }

std::vector<Entry> entries_of(const std::string& who) {
  std::vector<Entry> out;
  for (const Entry& e : log()) {
    if (e.who == who) out.push_back(e);
  }
  return out;
}

// Returns the position in the whole log, not among the entries of who, so two results can be
// compared to check ordering.
int index_of(const std::string& who, UINT what) {
  for (size_t i = 0; i < log().size(); ++i) {
    if (log()[i].who == who && log()[i].what == what) return static_cast<int>(i);
  }
  return -1;
}

LRESULT CALLBACK class_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  log().push_back({"class", message, wparam, lparam});
  switch (message) {
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_SYSCOMMAND:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
      return 0;
    case WM_NCDESTROY:
      // Which procedure is in place when the window's own procedure sees the end.
      log().push_back({"class-proc-at-ncdestroy", 0,
                       static_cast<WPARAM>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC) ==
                                           reinterpret_cast<LONG_PTR>(&class_proc)),
                       0});
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

HWND create_test_window(DWORD style, int x, int y, int width, int height) {
  ensure_class();
  HWND hwnd = CreateWindowExW(0, class_name, L"zel_frame test", style, x, y, width, height, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  // Showing and then pumping makes the creation and show messages run, and get logged, before the
  // handle is returned.
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  pump_messages();
  return hwnd;
}

void pump_messages() {
  MSG msg;
  // PeekMessageW does not wait: the loop ends as soon as the queue is empty, so only messages
  // already posted are handled.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void record_event(void* /*hwnd*/, int32_t code, uint64_t wparam, int64_t lparam) {
  // The event code goes into what, the field that holds the message for class entries.
  log().push_back({"event", static_cast<UINT>(code), static_cast<WPARAM>(wparam), static_cast<LPARAM>(lparam)});
}

int expected_thickness(HWND hwnd) {
  UINT dpi = GetDpiForWindow(hwnd);
  // GetDpiForWindow gives 0 for an invalid window; 96, the unscaled DPI, is used then.
  if (dpi == 0) dpi = 96;
  return GetSystemMetricsForDpi(SM_CYFRAME, dpi) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
}

RECT window_rect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

RECT client_screen_rect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  // Two POINTs cover the rectangle's corners, so the client origin (0, 0) becomes the client
  // area's top-left in screen coordinates.
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace zel_test
