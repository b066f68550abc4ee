// Shows the custom frame on a real window: a host-drawn title bar with a close button, the
// hit tests the frame answers for points across it, the client area with and without the
// frame, and the events the host hears. Prints a report; stays up briefly for a screenshot.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "zel_frame.h"

namespace {

// Must match the caption_height given to zel_set_title_bar below, so the painted band and the
// frame's caption agree.
constexpr int caption_height = 32;
// Its right edge of 1000 equals the window's created width, so at 96 DPI the button sits flush
// with the right border.
constexpr RECT close_button = {954, 0, 1000, 32};  // 96-DPI units, window-relative

LRESULT CALLBACK host_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      // The host draws its own title bar: a dark band with a red close button.
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      RECT band = {0, 0, client.right, caption_height};
      // The whole client area is filled first; the band and button are then painted over it.
      FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      // Both brushes are created on each paint and deleted before EndPaint, so no GDI object
      // outlives a WM_PAINT.
      HBRUSH dark = CreateSolidBrush(RGB(40, 44, 52));
      HBRUSH red = CreateSolidBrush(RGB(200, 40, 40));
      FillRect(dc, &band, dark);
      RECT close = close_button;
      FillRect(dc, &close, red);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(230, 230, 230));
      const wchar_t title[] = L"zel_frame demo: the host draws this title bar";
      TextOutW(dc, 12, 8, title, lstrlenW(title));
      DeleteObject(dark);
      DeleteObject(red);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // The casts to short keep coordinates left of or above the client origin negative rather
      // than near 65535.
      std::printf("  host got WM_LBUTTONDOWN at window-relative (%d, %d)\n", static_cast<short>(LOWORD(lparam)),
                  static_cast<short>(HIWORD(lparam)));
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

const char* event_name(int32_t code) {
  switch (code) {
    case ZEL_EVENT_SIZE: return "size";
    case ZEL_EVENT_DPI_CHANGED: return "dpi changed";
    case ZEL_EVENT_COLORIZATION_CHANGED: return "colorization changed";
    case ZEL_EVENT_DESTROYED: return "destroyed";
    case ZEL_EVENT_SETTING_CHANGED: return "setting changed";
    case ZEL_EVENT_ENTER_SIZE_MOVE: return "enter size/move";
    case ZEL_EVENT_EXIT_SIZE_MOVE: return "exit size/move";
    default: return "?";
  }
}

// Prints each code the frame raises; the window handle and both message parameters are ignored.
void on_event(void*, int32_t code, uint64_t, int64_t) { std::printf("  event %d (%s)\n", code, event_name(code)); }

// The title-bar text is caption (drag the window by it); left of x = 40 the host has a control.
int32_t caption_test(void*, int32_t x, int32_t) { return x >= 40 ? 1 : 0; }

const char* hit_name(LRESULT code) {
  switch (code) {
    case HTCLIENT: return "HTCLIENT";
    case HTCAPTION: return "HTCAPTION";
    case HTSYSMENU: return "HTSYSMENU";
    case HTMINBUTTON: return "HTMINBUTTON";
    case HTMAXBUTTON: return "HTMAXBUTTON";
    case HTTOP: return "HTTOP";
    case HTTOPLEFT: return "HTTOPLEFT";
    case HTTOPRIGHT: return "HTTOPRIGHT";
    case HTCLOSE: return "HTCLOSE";
    default: return "other";
  }
}

void print_rects(HWND hwnd, const char* when) {
  RECT w, c;
  GetWindowRect(hwnd, &w);
  GetClientRect(hwnd, &c);
  // Turns the client rectangle's two corners into screen coordinates, so both rectangles print in
  // the same space.
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&c), 2);
  std::printf("%s: window (%ld, %ld, %ld, %ld), client (%ld, %ld, %ld, %ld)\n", when, w.left, w.top, w.right,
              w.bottom, c.left, c.top, c.right, c.bottom);
}

// Dispatches every waiting message, then sleeps 20 ms, until the time is up; 200 ms means about
// ten rounds.
void pump_for(DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  while (GetTickCount64() < until) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(20);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Without an argument, or with one atoi cannot read, the window is not kept up for a screenshot.
  const DWORD linger_ms = argc > 1 ? static_cast<DWORD>(std::atoi(argv[1])) : 0;
  WNDCLASSW wc{};
  wc.lpfnWndProc = host_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = CreateSolidBrush(RGB(250, 250, 250));
  wc.lpszClassName = L"ZelFrameDemo";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"zel_frame demo", WS_OVERLAPPEDWINDOW, 140, 120, 1000, 600,
                              nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  // Lets the window show and paint with the standard frame before its rectangles are measured.
  pump_for(200);

  print_rects(hwnd, "standard frame");
  // Round corners are off, so the frame keeps a thin top strip non-client, which shows in the
  // rectangles printed next.
  std::printf("zel_install -> %d\n", zel_install(hwnd, on_event, 0));
  std::printf("zel_get_install_count -> %d\n", zel_get_install_count());
  TitleBarLayout layout{};
  layout.caption_height = caption_height;
  // Only the close area is set; the other three rectangles stay all zero, which the layout reads
  // as areas that do not exist.
  layout.close_rect = {close_button.left, close_button.top, close_button.right, close_button.bottom};
  layout.caption_test = caption_test;
  zel_set_title_bar(hwnd, &layout);
  zel_set_background(hwnd, RGB(40, 44, 52));
  // zel_install has already requested a frame change, so the client rectangle printed here is the
  // one the frame decided.
  print_rects(hwnd, "custom frame  ");
  InvalidateRect(hwnd, nullptr, TRUE);
  pump_for(200);

  RECT w;
  GetWindowRect(hwnd, &w);
  std::printf("hit tests (window-relative pixel -> answer):\n");
  // The points cover the top-left corner, top edge and top-right corner, the caption band left of
  // the host control at x = 40 and right of it, the close button and the body.
  const POINT points[] = {{2, 1}, {500, 1}, {998, 1}, {20, 16}, {500, 16}, {980, 16}, {500, 300}};
  for (const POINT& p : points) {
    // WM_NCHITTEST takes screen coordinates, so each window-relative point is offset by the
    // window's top-left corner.
    const LRESULT code = SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(w.left + p.x, w.top + p.y));
    std::printf("  (%4ld, %3ld) -> %2d %s\n", p.x, p.y, static_cast<int>(code), hit_name(code));
  }
  std::printf("a click on the close button reaches the host as a client click:\n");
  // Sent with HTCLOSE at window-relative (980, 16); forward_to_client converts it back to those
  // coordinates, which host_proc then prints.
  SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(w.left + 980, w.top + 16));

  std::printf("events of a live resize:\n");
  // The size/move messages are sent by hand around a programmatic resize, so the frame sees a
  // size/move loop without anyone dragging.
  SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  SetWindowPos(hwnd, nullptr, 0, 0, 1040, 640, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
  std::fflush(stdout);

  // Only a positive linger time keeps the window painting and answering for a screenshot.
  if (linger_ms > 0) {
    std::printf("ready for a screenshot\n");
    std::fflush(stdout);
    pump_for(linger_ms);
  }
  std::printf("destroying the window:\n");
  DestroyWindow(hwnd);
  // Printed again after destruction, for comparison with the count after zel_install.
  std::printf("zel_get_install_count -> %d\n", zel_get_install_count());
  return 0;
}
