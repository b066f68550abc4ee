// A Windows host as the host application's Java code would drive zel_frame: a top-level
// window with the custom frame (a painted title bar with minimize, maximize and close
// buttons) and three child windows that stand in for CEF browser views, registered with a
// content panel and laid out by zel_eme_* syncs. It walks through five steps (framed,
// resized, one view hidden, two views swapped, maximized), prints what the library answers
// and reports, and after each step asks the runner (run_demo.sh) for a screenshot.
//
//   zel_frame_host_demo.exe <screens directory> [seconds to wait per screenshot]
//
// The zel_eme_* exports are looked up by name, as the JDK's foreign-function interface
// does; a zel_frame.dll without them gets its views placed by this program instead.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "zel_frame.h"

namespace {

// ---- The embedding exports, resolved by name ----------------------------------------
struct EmeApi {
  // Each slot stays null until load_eme finds an export of that name; a null slot is never called,
  // because the demo uses the table only when complete() holds.
  int32_t (*install)(HWND host, int32_t capacity) = nullptr;
  int32_t (*uninstall)(HWND host) = nullptr;
  int32_t (*add_child)(HWND host, HWND child, int32_t x, int32_t y, int32_t w, int32_t h) = nullptr;
  int32_t (*get_child_count)(HWND host) = nullptr;
  void (*set_bounds)(HWND host, HWND child, int32_t x, int32_t y, int32_t w, int32_t h) = nullptr;
  int32_t (*sync)(HWND host) = nullptr;
  void (*show_child)(HWND child) = nullptr;
  void (*hide_child)(HWND child) = nullptr;
  int32_t (*swap_children)(HWND host, HWND* hide, int32_t hide_count, HWND* show, int32_t show_count) = nullptr;
  int32_t (*get_fill_color)() = nullptr;
  void (*set_was_resized_callback)(void (*callback)(HWND child)) = nullptr;

  // All eleven exports must resolve. If any one is missing, main places the views with
  // SetWindowPos instead of using only some of the calls.
  bool complete() const {
    return install && uninstall && add_child && get_child_count && set_bounds && sync && show_child && hide_child &&
           swap_children && get_fill_color && set_was_resized_callback;
  }
};

// GetProcAddress returns null for a name the module does not export, so a missing export leaves
// the slot null. The cast through void* is needed because FARPROC and F are unrelated function
// pointer types.
template <typename F>
void resolve(HMODULE module, const char* name, F& slot) {
  // GetProcAddress answers a generic function pointer; the export's real type is F.
  slot = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// GetModuleHandleW does not load anything. It finds zel_frame.dll only if the DLL is already
// mapped into the process; otherwise the returned table has every slot null.
EmeApi load_eme() {
  EmeApi api;
  HMODULE module = GetModuleHandleW(L"zel_frame.dll");
  if (!module) return api;
  resolve(module, "zel_eme_install", api.install);
  resolve(module, "zel_eme_uninstall", api.uninstall);
  resolve(module, "zel_eme_add_child", api.add_child);
  resolve(module, "zel_eme_get_child_count", api.get_child_count);
  resolve(module, "zel_eme_set_bounds", api.set_bounds);
  resolve(module, "zel_eme_sync", api.sync);
  resolve(module, "zel_eme_show_child", api.show_child);
  resolve(module, "zel_eme_hide_child", api.hide_child);
  resolve(module, "zel_eme_swap_children", api.swap_children);
  resolve(module, "zel_eme_get_fill_color", api.get_fill_color);
  resolve(module, "zel_eme_set_was_resized_callback", api.set_was_resized_callback);
  return api;
}

// ---- The host's state ----------------------------------------------------------------
constexpr int kCaptionHeight = 32;  // 96-DPI units; the demo runs at 96 DPI
// Width of each caption button. The three buttons take the rightmost 138 px of the title bar.
constexpr int kButtonWidth = 46;
constexpr int kIconRight = 40;  // the system-menu icon at the left of the title bar
constexpr int kMenuLeft = 48;   // a host control in the title bar that is not caption
// With kMenuLeft, this bounds the x range 48..119 where the caption test answers 0. It must match
// the menu rectangle that paint_title_bar draws.
constexpr int kMenuRight = 120;
// Spacing between the panel's edges and the slots, and between the slots themselves.
constexpr int kGap = 6;

// content_proc relies on the label's layout: label[0] is the view's letter, and the text from
// index 3 on is drawn as its second line.
struct View {
  const wchar_t* label;
  COLORREF color;
  HWND window = nullptr;   // the "browser's outermost window", registered with the panel
  HWND content = nullptr;  // what the "browser" draws, created inside it after registration
};

// frame_proc's WM_LBUTTONUP and paint_title_bar use the same kButtonWidth columns as
// title_bar_for_width, so changing one layout means changing all three.
struct Host {
  HWND frame = nullptr;  // the top-level window with the custom frame
  HWND panel = nullptr;  // the content panel the views are embedded in (the eme host)
  // Each view's colour is what its content window fills itself with.
  View views[3] = {{L"A  https://app.example.com/", RGB(52, 101, 164)},
                   {L"B  https://app.example.com/chat", RGB(78, 154, 6)},
                   {L"C  https://app.example.com/files", RGB(206, 92, 0)}};
  int order[3] = {0, 1, 2};  // which view takes the large, the upper and the lower slot
  // Set only after complete() holds and install was called. Every later step uses it to choose
  // between the zel_eme_* calls and plain ShowWindow/SetWindowPos.
  bool eme_installed = false;
  EmeApi eme;
};

// Global because the window procedures and the was-resized callback receive no context pointer.
Host g_host;

// ---- The title bar ----------------------------------------------------------------------
// The buttons are right-aligned, but TitleBarLayout measures from the window's left edge:
// every change of the window's width needs a new layout.
TitleBarLayout title_bar_for_width(int width) {
  // For a width of 960: close covers x 914..959, maximize 868..913 and minimize 822..867, with
  // right edges exclusive.
  TitleBarLayout layout{};
  layout.caption_height = kCaptionHeight;
  layout.sysmenu_rect = {0, 0, kIconRight, kCaptionHeight};
  layout.close_rect = {width - kButtonWidth, 0, width, kCaptionHeight};
  layout.maximize_rect = {width - 2 * kButtonWidth, 0, width - kButtonWidth, kCaptionHeight};
  layout.minimize_rect = {width - 3 * kButtonWidth, 0, width - 2 * kButtonWidth, kCaptionHeight};
  // A captureless lambda, so it converts to the plain function pointer the struct holds. It
  // ignores y: for any row, x 48..119 answers 0 and every other x answers 1.
  layout.caption_test = [](void*, int32_t x, int32_t) -> int32_t { return x >= kMenuLeft && x < kMenuRight ? 0 : 1; };
  return layout;
}

// Draws one segment from (x0, y0) toward (x1, y1). LineTo leaves out the end pixel.
void line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// Uses the client width. When the client area covers the whole window, as round_corners makes it
// do, this equals the window width title_bar_for_width uses.
void paint_title_bar(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  const int width = client.right;
  RECT band = {0, 0, width, kCaptionHeight};
  // Each brush is deleted right after its FillRect. FillRect does not select the brush into the
  // DC, so the brush can go at once.
  HBRUSH dark = CreateSolidBrush(RGB(32, 36, 44));
  FillRect(dc, &band, dark);
  DeleteObject(dark);

  HBRUSH icon = CreateSolidBrush(RGB(97, 175, 239));
  RECT icon_rect = {12, 8, 28, 24};
  FillRect(dc, &icon_rect, icon);
  DeleteObject(icon);
  HBRUSH menu = CreateSolidBrush(RGB(60, 66, 78));
  RECT menu_rect = {kMenuLeft, 5, kMenuRight, 27};
  FillRect(dc, &menu_rect, menu);
  DeleteObject(menu);

  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(230, 230, 230));
  // The previous font is saved so it can be selected back before the DC is released.
  HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TextOutW(dc, kMenuLeft + 10, 9, L"Menu", 4);
  const wchar_t title[] = L"Zel host: custom frame with three embedded views";
  TextOutW(dc, kMenuRight + 16, 9, title, lstrlenW(title));
  SelectObject(dc, old_font);

  // The caption buttons, drawn as such: minimize, maximize (restore when maximized), close.
  const int close_left = width - kButtonWidth;
  const int max_left = width - 2 * kButtonWidth;
  const int min_left = width - 3 * kButtonWidth;
  HBRUSH close_bg = CreateSolidBrush(RGB(196, 43, 28));
  RECT close_rect = {close_left, 0, width, kCaptionHeight};
  FillRect(dc, &close_rect, close_bg);
  DeleteObject(close_bg);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(240, 240, 240));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Vertical middle of the 32 px band. Each glyph is centred on it.
  const int cy = kCaptionHeight / 2;
  line(dc, min_left + 18, cy, min_left + 29, cy);  // minimize: a bar
  // The glyph follows the window's current state. A maximize or restore resizes the window, and
  // layout_frame then invalidates it, so the title bar is repainted.
  if (IsZoomed(hwnd)) {                             // restore: two overlapping squares
    Rectangle(dc, max_left + 18, cy - 3, max_left + 27, cy + 6);
    line(dc, max_left + 20, cy - 5, max_left + 29, cy - 5);
    line(dc, max_left + 29, cy - 5, max_left + 29, cy + 4);
  } else {  // maximize: a square
    Rectangle(dc, max_left + 18, cy - 5, max_left + 29, cy + 6);
  }
  line(dc, close_left + 18, cy - 5, close_left + 29, cy + 6);  // close: a cross
  line(dc, close_left + 28, cy - 5, close_left + 17, cy + 6);
  // The old pen and brush are put back before DeleteObject, so the pen is no longer selected into
  // the DC when it is deleted.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

// ---- Layout of the panel and the views ---------------------------------------------------
void view_slots(int width, int height, RECT slots[3]) {
  // Worked example for a 960 x 568 panel: left_w = 942*3/5 = 565, right_x = 577, right_w = 377,
  // upper_h = 275. The slots come out as (6,6)-(571,562), (577,6)-(954,281) and
  // (577,287)-(954,562).
  const int left_w = (width - 3 * kGap) * 3 / 5;
  const int right_x = kGap + left_w + kGap;
  const int right_w = width - right_x - kGap;
  const int upper_h = (height - 3 * kGap) / 2;
  slots[0] = {kGap, kGap, kGap + left_w, height - kGap};
  slots[1] = {right_x, kGap, right_x + right_w, kGap + upper_h};
  slots[2] = {right_x, kGap + upper_h + kGap, right_x + right_w, height - kGap};
}

// Slot i shows view order[i]. Returns at once while the panel does not exist yet; layout_frame can
// run from WM_SIZE before main creates it.
void layout_views() {
  if (!g_host.panel) return;
  RECT panel;
  GetClientRect(g_host.panel, &panel);
  RECT slots[3];
  view_slots(panel.right, panel.bottom, slots);
  for (int slot = 0; slot < 3; ++slot) {
    const View& view = g_host.views[g_host.order[slot]];
    const RECT& r = slots[slot];
    if (g_host.eme_installed) {
      // Bounds are given even for a hidden view, so it comes back in its slot when shown. On the
      // eme path the calls are followed by one sync, whose result is printed as the number of
      // views moved.
      g_host.eme.set_bounds(g_host.panel, view.window, r.left, r.top, r.right - r.left, r.bottom - r.top);
    } else if (view.window) {
      SetWindowPos(view.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (g_host.eme_installed) {
    // Runs after all three set_bounds calls, so the whole new layout goes through one sync.
    const int moved = g_host.eme.sync(g_host.panel);
    std::printf("    zel_eme_sync(panel) -> %d view%s moved\n", moved, moved == 1 ? "" : "s");
  }
  // A real browser repaints its moved view by itself; the stand-in views are told to.
  RedrawWindow(g_host.panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The frame's window: the panel fills the client area below the title bar.
void layout_frame(HWND hwnd) {
  // The client rectangle sizes the panel. The window rectangle sizes the title bar, whose
  // coordinates are window-relative.
  RECT client;
  GetClientRect(hwnd, &client);
  RECT window;
  GetWindowRect(hwnd, &window);
  // Window width, not client width, so the buttons sit against the window's right edge even when
  // the client area is inset.
  const TitleBarLayout layout = title_bar_for_width(window.right - window.left);
  zel_set_title_bar(hwnd, &layout);  // copied: the host may free or reuse its struct
  if (g_host.panel) {
    // The panel fills everything below the 32 px band, which frame_proc paints itself.
    MoveWindow(g_host.panel, 0, kCaptionHeight, client.right, client.bottom - kCaptionHeight, TRUE);
    layout_views();
  }
  // The title bar's buttons moved with the width, and the maximize glyph may have changed, so the
  // frame is repainted.
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Painting covers only the title band; the panel covers the rest of the client area. Clicks on the
// library's caption buttons arrive here as WM_LBUTTONUP.
LRESULT CALLBACK frame_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      paint_title_bar(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SIZE:
      // This also runs for the size event during zel_install and for every maximize or restore, so
      // the title bar layout and the views follow each size change.
      layout_frame(hwnd);
      return 0;
    // y is not checked: any release in a button column counts. Example for a 1180 px window: x >=
    // 1134 closes, 1088..1133 maximizes or restores, and 1042..1087 minimizes.
    case WM_LBUTTONUP: {
      // Forwarded clicks on the caption buttons arrive as client clicks with
      // window-relative coordinates; performing them is the host's job.
      const int x = static_cast<short>(LOWORD(lparam));
      RECT w;
      GetWindowRect(hwnd, &w);
      const int width = w.right - w.left;
      // WM_CLOSE is posted rather than handled here. It reaches DefWindowProcW through the default
      // case, and DefWindowProcW destroys the window.
      if (x >= width - kButtonWidth) PostMessageW(hwnd, WM_CLOSE, 0, 0);
      else if (x >= width - 2 * kButtonWidth) ShowWindow(hwnd, IsZoomed(hwnd) ? SW_RESTORE : SW_MAXIMIZE);
      else if (x >= width - 3 * kButtonWidth) ShowWindow(hwnd, SW_MINIMIZE);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

// Its class background brush paints the area between and around the views.
LRESULT CALLBACK panel_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The outermost window of a "browser": keeps its content window at its own size.
LRESULT CALLBACK view_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The new client width and height are in LOWORD and HIWORD of lparam, so the content window
  // always matches its view's size.
  if (message == WM_SIZE) {
    HWND content = GetWindow(hwnd, GW_CHILD);
    // The content window is created only after registration, so earlier WM_SIZE messages find no
    // child and only return.
    if (content) MoveWindow(content, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// What the "browser" draws: its colour and its label.
LRESULT CALLBACK content_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    // Null until create_content stores the View pointer. A paint before that fills grey and draws
    // no text.
    const View* view = reinterpret_cast<const View*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH brush = CreateSolidBrush(view ? view->color : RGB(128, 128, 128));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    if (view) {
      HFONT font = CreateFontW(26, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(255, 255, 255));
      // A count of 1 draws only the view's letter, in the large bold font.
      TextOutW(dc, 16, 14, view->label, 1);
      SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      // Skips the letter and the two characters after it.
      TextOutW(dc, 16, 48, view->label + 3, lstrlenW(view->label + 3));
      wchar_t size[64];
      // Prints the content window's client size, which view_proc keeps equal to the view's. After
      // each layout step the label therefore shows the size the view really got.
      std::swprintf(size, 64, L"browser view %lc, %ld x %ld", view->label[0], client.right, client.bottom);
      TextOutW(dc, 16, 66, size, lstrlenW(size));
      // The original font is restored before the created one is deleted.
      SelectObject(dc, old);
      DeleteObject(font);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// ---- What the library reports ----------------------------------------------------------
const char* event_name(int32_t code) {
  switch (code) {
    case ZEL_EVENT_SIZE: return "size";
    case ZEL_EVENT_DPI_CHANGED: return "DPI changed";
    case ZEL_EVENT_COLORIZATION_CHANGED: return "colorization changed";
    case ZEL_EVENT_DESTROYED: return "destroyed";
    case ZEL_EVENT_SETTING_CHANGED: return "setting changed";
    case ZEL_EVENT_ENTER_SIZE_MOVE: return "enter size/move";
    case ZEL_EVENT_EXIT_SIZE_MOVE: return "exit size/move";
    default: return "?";
  }
}

// For the size event, lparam packs the client width in bits 0..15 and the height in bits 16..31;
// 0x02D0049C reads as 1180 x 720. Any wparam other than maximized or minimized is printed as
// SIZE_RESTORED.
void on_frame_event(void*, int32_t code, uint64_t wparam, int64_t lparam) {
  if (code == ZEL_EVENT_SIZE) {
    const char* kind = wparam == SIZE_MAXIMIZED ? "SIZE_MAXIMIZED" : wparam == SIZE_MINIMIZED ? "SIZE_MINIMIZED"
                                                                                                : "SIZE_RESTORED";
    std::printf("    frame event 1 (size): wParam %llu = %s, lParam 0x%08llx = client %lld x %lld\n",
                static_cast<unsigned long long>(wparam), kind, static_cast<unsigned long long>(lparam),
                static_cast<long long>(lparam & 0xFFFF), static_cast<long long>((lparam >> 16) & 0xFFFF));
  } else {
    std::printf("    frame event %d (%s): wParam %llu, lParam %lld\n", code, event_name(code),
                static_cast<unsigned long long>(wparam), static_cast<long long>(lparam));
  }
}

// Matches the reported child against the three view windows. A child that is none of them prints
// nothing.
void on_was_resized(HWND child) {
  for (const View& view : g_host.views) {
    if (view.window == child) {
      RECT r;
      GetWindowRect(child, &r);
      std::printf("    was-resized callback: view %lc is now %ld x %ld\n", view.label[0], r.right - r.left,
                  r.bottom - r.top);
    }
  }
}

// Any code not listed, including HTNOWHERE or a border code, prints as "other".
const char* hit_name(LRESULT code) {
  switch (code) {
    case HTCLIENT: return "HTCLIENT (1)";
    case HTCAPTION: return "HTCAPTION (2), drag the window";
    case HTSYSMENU: return "HTSYSMENU (3), window menu";
    case HTMINBUTTON: return "HTMINBUTTON (8)";
    case HTMAXBUTTON: return "HTMAXBUTTON (9)";
    case HTTOP: return "HTTOP (12), resize from the top edge";
    case HTTOPLEFT: return "HTTOPLEFT (13)";
    case HTTOPRIGHT: return "HTTOPRIGHT (14)";
    case HTCLOSE: return "HTCLOSE (20)";
    default: return "other";
  }
}

// Walks two rows of the title bar pixel by pixel and prints where each code answers.
void print_hit_map(HWND hwnd) {
  // Coordinates are window-relative, so the printed x ranges line up with the TitleBarLayout
  // rectangles.
  RECT w;
  GetWindowRect(hwnd, &w);
  const int width = w.right - w.left;
  std::printf("  hit-test map of the title bar (window %d px wide; x ranges are window-relative pixels):\n", width);
  // Row 1 sits at the very top, where a resize code can answer. Row 16 runs through the middle of
  // the buttons.
  for (int y : {1, 16}) {
    std::printf("    y = %d:\n", y);
    int start = 0;
    LRESULT current = -1;
    // The extra pass at x == width yields the sentinel -2. It differs from every real code, so the
    // last run is printed too.
    for (int x = 0; x <= width; ++x) {
      const LRESULT code =
          x < width ? SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(w.left + x, w.top + y)) : LRESULT(-2);
      if (code != current) {
        // The starting value -1 marks that no run has been opened yet, so nothing is printed for
        // it.
        if (current != -1) {
          std::printf("      x %4d..%4d  %s%s\n", start, x - 1, hit_name(current),
                      current == HTCLIENT ? ", the host's own control: its caption test answered 0" : "");
        }
        start = x;
        current = code;
      }
    }
  }
  // A point well below the 32 px band, in the middle of the window.
  const LRESULT below = SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(w.left + width / 2, w.top + 200));
  std::printf("    below the title bar (y = 200): %s\n", hit_name(below));
  std::printf("    left, right and bottom edges: no border code is answered there; the host resizes those edges\n");
}

// ---- Steps and screenshots ---------------------------------------------------------------
void pump_for(DWORD ms) {
  // Always makes at least one pass. It dispatches every queued message of this thread's windows,
  // then sleeps 15 ms until the time is up.
  const ULONGLONG until = GetTickCount64() + ms;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(15);
  } while (GetTickCount64() < until);
}

// Empty when no directory was given; screenshot then only prints its request.
std::wstring g_screens;  // Windows path of the screenshot folder
// Replaced by the second argument, given in seconds.
DWORD g_shot_wait_ms = 15000;

// Prints the request for the runner and waits (pumping messages) until the PNG exists.
void screenshot(const char* name) {
  // Lets pending layout and paint messages run first, so the window is drawn when the request goes
  // out.
  pump_for(300);
  RECT w;
  GetWindowRect(g_host.frame, &w);
  // The request line carries the frame's screen position and size. fflush pushes it out at once,
  // since stdout is buffered when it is a pipe.
  std::printf("screenshot %s %ld %ld %ld %ld\n", name, w.left, w.top, w.right - w.left, w.bottom - w.top);
  std::fflush(stdout);
  // Without a directory there is no file to wait for.
  if (g_screens.empty()) return;
  std::wstring png = g_screens + L"\\";
  // Widens the name character by character, which keeps only ASCII names intact.
  for (const char* p = name; *p; ++p) png += static_cast<wchar_t>(*p);
  png += L".png";
  // Polls for the PNG until the deadline and keeps pumping so the windows stay responsive. On
  // timeout the demo goes on without the file.
  const ULONGLONG until = GetTickCount64() + g_shot_wait_ms;
  while (GetFileAttributesW(png.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount64() < until) pump_for(50);
}

void step(const char* title) {
  // The flush keeps step headers in order with the request lines the runner reads.
  std::printf("\n--- %s\n", title);
  std::fflush(stdout);
}

// Starts at a 10 x 10 placeholder under the panel. Its real bounds come from add_child or
// SetWindowPos right after.
HWND create_view(HINSTANCE instance, View& view) {
  view.window = CreateWindowExW(0, L"ZelDemoView", view.label, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10,
                                10, g_host.panel, nullptr, instance, nullptr);
  return view.window;
}

// Created after registration, like the windows CEF makes inside its browser window later.
void create_content(HINSTANCE instance, View& view) {
  // Sized to the view's current client area. From then on view_proc keeps it in step.
  RECT r;
  GetClientRect(view.window, &r);
  view.content = CreateWindowExW(0, L"ZelDemoContent", L"", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom,
                                 view.window, nullptr, instance, nullptr);
  SetWindowLongPtrW(view.content, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&view));
}

// RegisterClassW's result is ignored, so a failed registration shows up only as a later
// CreateWindowExW failure.
void register_class(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HBRUSH background) {
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;  // the labels name the size: redraw all of it
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassW(&wc);
}

// A leading '/' gets a "Z:" prefix and every '/' becomes '\'; for example, "/tmp/shots" becomes
// "Z:\tmp\shots". Other paths only have their slashes turned.
std::wstring windows_path(const char* path) {
  std::wstring result = path[0] == '/' ? L"Z:" : L"";
  for (const char* p = path; *p; ++p) result += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
  return result;
}

}  // namespace

// Arguments are the screenshot directory and the seconds to wait per screenshot. A non-numeric
// wait makes atoi return 0, so each screenshot waits only for the file check.
int main(int argc, char** argv) {
  if (argc > 1) g_screens = windows_path(argv[1]);
  if (argc > 2) g_shot_wait_ms = static_cast<DWORD>(std::atoi(argv[2])) * 1000;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // No background brush: frame_proc paints the band, and the panel covers the rest.
  register_class(instance, L"ZelDemoFrame", frame_proc, nullptr);
  register_class(instance, L"ZelDemoPanel", panel_proc, CreateSolidBrush(RGB(245, 245, 245)));
  register_class(instance, L"ZelDemoView", view_proc, CreateSolidBrush(RGB(128, 128, 128)));
  register_class(instance, L"ZelDemoContent", content_proc, nullptr);

  step("step 1: a top-level window gets the custom frame");
  g_host.frame = CreateWindowExW(0, L"ZelDemoFrame", L"Zel host demo", WS_OVERLAPPEDWINDOW, 120, 90, 960, 600,
                                 nullptr, nullptr, instance, nullptr);
  ShowWindow(g_host.frame, SW_SHOWNORMAL);
  // Lets the window show and paint before zel_install changes its frame.
  pump_for(200);
  std::printf("  zel_install(frame, on_frame_event, round_corners = 1) (the size event fires during the call):\n");
  // The size event fires inside this call, so on_frame_event prints before the result line.
  const int installed = zel_install(g_host.frame, on_frame_event, 1);
  std::printf("  -> %d; zel_get_install_count() -> %d\n", installed, zel_get_install_count());
  // Same colour as the title band that paint_title_bar fills.
  zel_set_background(g_host.frame, RGB(32, 36, 44));
  RECT w, c;
  GetWindowRect(g_host.frame, &w);
  GetClientRect(g_host.frame, &c);
  std::printf("  window %ld x %ld, client %ld x %ld: with round_corners the client area covers the whole window\n",
              w.right - w.left, w.bottom - w.top, c.right, c.bottom);
  {
    // For comparison, a second window framed with round_corners = 0.
    HWND other = CreateWindowExW(0, L"ZelDemoFrame", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                 instance, nullptr);
    // No event callback. The window exists only to measure its client offset.
    zel_install(other, nullptr, 0);
    RECT ow, oc;
    GetWindowRect(other, &ow);
    GetClientRect(other, &oc);
    // Turns the client rectangle into screen coordinates, so oc.top - ow.top is the client area's
    // offset from the window's top.
    MapWindowPoints(other, nullptr, reinterpret_cast<POINT*>(&oc), 2);
    std::printf("  (a window framed with round_corners = 0: its client area starts %ld px below the window's top,\n"
                "   the resize-border strip that stays non-client while it is not maximized)\n",
                oc.top - ow.top);
    // Uninstalled before the window is destroyed.
    zel_uninstall(other);
    DestroyWindow(other);
  }

  // Uses c, measured after zel_install, so the panel starts with the framed client size.
  g_host.panel = CreateWindowExW(0, L"ZelDemoPanel", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, kCaptionHeight,
                                 c.right, c.bottom - kCaptionHeight, g_host.frame, nullptr, instance, nullptr);
  // Looked up only now, since the panel it installs on exists from here.
  g_host.eme = load_eme();
  if (g_host.eme.complete()) {
    // Capacity 4 leaves room beyond the three views registered below.
    std::printf("  zel_eme_install(panel, 4) -> %d\n", g_host.eme.install(g_host.panel, 4));
    g_host.eme_installed = true;
    g_host.eme.set_was_resized_callback(on_was_resized);
    // A COLORREF value, with red in the low byte.
    std::printf("  fill colour 0x%08X (0x00BBGGRR)\n", static_cast<unsigned>(g_host.eme.get_fill_color()));
  } else {
    std::printf("  this zel_frame.dll has no zel_eme_* exports: the demo places the views itself\n");
  }
  RECT panel;
  GetClientRect(g_host.panel, &panel);
  RECT slots[3];
  view_slots(panel.right, panel.bottom, slots);
  // Each view is created, registered at its slot, and only then given its content window, in that
  // order.
  for (int i = 0; i < 3; ++i) {
    View& view = g_host.views[i];
    create_view(instance, view);
    const RECT& r = slots[i];
    if (g_host.eme_installed) {
      const int added = g_host.eme.add_child(g_host.panel, view.window, r.left, r.top, r.right - r.left,
                                             r.bottom - r.top);
      std::printf("  zel_eme_add_child(panel, view %lc, %ld, %ld, %ld, %ld) -> %d\n", view.label[0], r.left, r.top,
                  r.right - r.left, r.bottom - r.top, added);
    } else {
      SetWindowPos(view.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
    }
    create_content(instance, view);
  }
  if (g_host.eme_installed) {
    // Should print 3 when each add_child succeeded.
    std::printf("  zel_eme_get_child_count(panel) -> %d\n", g_host.eme.get_child_count(g_host.panel));
  }
  // Explicit because the panel did not exist at the frame's earlier WM_SIZE messages. It sets the
  // title bar for the current width and lays the views out.
  layout_frame(g_host.frame);
  // Printed while not maximized, for comparison with the map after step 5.
  print_hit_map(g_host.frame);
  screenshot("01-framed");

  step("step 2: the host moves and resizes the window to 1180 x 720");
  // The resulting WM_SIZE runs layout_frame, which gives the library a TitleBarLayout for 1180 px.
  SetWindowPos(g_host.frame, nullptr, 40, 40, 1180, 720, SWP_NOZORDER | SWP_NOACTIVATE);  // stays on the screen
  std::printf("  the buttons are right-aligned: the host gave a new TitleBarLayout for the new width\n");
  screenshot("02-resized");

  step("step 3: view B is hidden");
  if (g_host.eme_installed) {
    std::printf("  zel_eme_hide_child(view B): hidden, its area shows the dark fill of the panel\n");
    // On the eme path, B's hide goes through the library rather than through ShowWindow.
    g_host.eme.hide_child(g_host.views[1].window);
  } else {
    ShowWindow(g_host.views[1].window, SW_HIDE);
  }
  screenshot("03-hidden");

  step("step 4: views B and C swap: one batch shows B and hides C, then B takes the large slot");
  if (g_host.eme_installed) {
    // One view to hide and one to show, passed to the library as a single batch.
    HWND hide[] = {g_host.views[2].window};
    HWND show[] = {g_host.views[1].window};
    std::printf("  zel_eme_swap_children(panel, [C], 1, [B], 1) -> %d\n",
                g_host.eme.swap_children(g_host.panel, hide, 1, show, 1));
  } else {
    ShowWindow(g_host.views[2].window, SW_HIDE);
    ShowWindow(g_host.views[1].window, SW_SHOWNOACTIVATE);
  }
  // order[2] stays 2, so C keeps the lower-right slot while hidden.
  g_host.order[0] = 1;  // B large, A upper right, C (hidden) lower right
  g_host.order[1] = 0;
  std::printf("  zel_eme_set_bounds for A and B with each other's slot, then one sync:\n");
  // On the eme path this is two swapped set_bounds calls plus a third for C, then one sync.
  layout_views();
  screenshot("04-swapped");

  step("step 5: C is shown again and the window is maximized");
  if (g_host.eme_installed) {
    // Shown without a new layout: C still has the lower-right bounds it was given in step 4.
    g_host.eme.show_child(g_host.views[2].window);
  } else {
    ShowWindow(g_host.views[2].window, SW_SHOWNOACTIVATE);
  }
  std::printf("  a click on the maximize button reaches the host as a client click; the host maximizes:\n");
  GetWindowRect(g_host.frame, &w);
  // 20 px into the maximize column; for a 1180 px window, x = 1108, inside 1088..1133.
  const int max_x = (w.right - w.left) - 2 * kButtonWidth + 20;
  // Both messages run through the window's procedure chain. The window maximizes only if the
  // release arrives at frame_proc as WM_LBUTTONUP with x in the maximize column.
  SendMessageW(g_host.frame, WM_NCLBUTTONDOWN, HTMAXBUTTON, MAKELPARAM(w.left + max_x, w.top + 16));
  SendMessageW(g_host.frame, WM_NCLBUTTONUP, HTMAXBUTTON, MAKELPARAM(w.left + max_x, w.top + 16));
  // Lets the maximize's size and paint messages run before the window is measured.
  pump_for(200);
  GetWindowRect(g_host.frame, &w);
  std::printf("  maximized: %s, window (%ld, %ld) - (%ld, %ld), the monitor's work area\n",
              IsZoomed(g_host.frame) ? "yes" : "no", w.left, w.top, w.right, w.bottom);
  print_hit_map(g_host.frame);
  screenshot("05-maximized");

  step("the host closes the window");
  if (g_host.eme_installed) {
    // The panel's registration is removed while the panel and views still exist.
    std::printf("  zel_eme_uninstall(panel) -> %d (before the window goes)\n", g_host.eme.uninstall(g_host.panel));
  }
  // Destroys the panel and the views with the frame, since they are its descendants.
  DestroyWindow(g_host.frame);
  // Printed after the destroy, showing what the library counts once the framed window is gone.
  std::printf("  zel_get_install_count() -> %d\n", zel_get_install_count());
  return 0;
}
