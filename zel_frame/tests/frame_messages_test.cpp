// frame_wnd_proc on real windows under Wine: hit tests, client rectangle, maximized
// placement, forwarded clicks, events, the size/move snapshot and the background fill.
#include <gtest/gtest.h>

#include "import_counter.h"
#include "test_window.h"

#include <shellapi.h>

#include <cstdlib>

using namespace zel_test;

namespace {

// Window-relative coordinates that one call of the caption test received.
struct CaptionCall {
  int32_t x, y;
};
// Global because the caption callback receives no context. It is cleared in SetUp.
std::vector<CaptionCall> caption_calls;

// Caption everywhere except a host control left of x = 100.
int32_t caption_test_left_control(void* /*hwnd*/, int32_t x, int32_t y) {
  // The coordinates match the x and y given to hit_at. The frame therefore passes window-relative
  // pixels, not screen or client ones.
  caption_calls.push_back({x, y});
  return x < 100 ? 0 : 1;
}

// Each test gets a 1000 × 600 overlapped window at (100, 120). Every pixel grid below depends on
// that width.
class FrameMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_log();
    caption_calls.clear();
    hwnd_ = create_test_window(WS_OVERLAPPEDWINDOW, 100, 120, 1000, 600);
    ASSERT_NE(hwnd_, nullptr);
    // The grids below are in pixels: they need a 96-DPI window (what Wine gives).
    ASSERT_EQ(GetDpiForWindow(hwnd_), 96u);
  }
  void TearDown() override {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    pump_messages();
  }
  // A failing ASSERT in this helper only returns from the helper. The calling test goes on, with
  // thickness_ possibly still 0.
  void install(int32_t round_corners = 0) {
    ASSERT_EQ(zel_install(hwnd_, record_event, round_corners), 0);
    thickness_ = expected_thickness(hwnd_);
    ASSERT_GT(thickness_, 0);
  }
  // Turns a window-relative point into the screen-relative lParam of WM_NCHITTEST and returns the
  // hit code.
  int hit_at(int x, int y) {  // window-relative pixels
    const RECT w = window_rect(hwnd_);
    return static_cast<int>(SendMessageW(hwnd_, WM_NCHITTEST, 0, screen_point(w.left + x, w.top + y)));
  }
  HWND hwnd_ = nullptr;
  // Border thickness the frame should use, computed independently of the record at install.
  int thickness_ = 0;
};

// A 32-pixel caption band. With with_close, the close rectangle covers the last 46 pixels of the
// 1000-pixel width, x 954 to 1000.
TitleBarLayout close_layout(bool with_close) {
  TitleBarLayout layout{};
  layout.caption_height = 32;
  if (with_close) layout.close_rect = {954, 0, 1000, 32};
  return layout;
}

// The top border band is the rows y < t. Its corners reach 2t pixels in from each side, and the
// close rectangle beats the band. With t = 4, x = 7 is HTTOPLEFT, x = 8 is HTTOP, x = 992 is
// HTTOPRIGHT when no close rectangle is set, and x = 991 is HTTOP. Row y = t is already caption,
// and y = 40, below the 32-pixel band, is client.
TEST_F(FrameMessages, HitTestGridWithRealScreenPoints) {
  install();
  const int t = thickness_;
  const int width = 1000;
  TitleBarLayout layout = close_layout(true);
  zel_set_title_bar(hwnd_, &layout);
  clear_log();

  const struct {
    const char* why;
    int x, y;
    bool with_close;
    int expected;
  } cases[] = {
      {"close rectangle wins over the top-right band", 990, t - 1, true, HTCLOSE},
      {"top-left corner", 2 * t - 1, t - 1, true, HTTOPLEFT},
      {"top edge past the corner", 2 * t, t - 1, true, HTTOP},
      {"top-right corner without a close rectangle", width - 2 * t, t - 1, false, HTTOPRIGHT},
      {"just before the top-right corner", width - 2 * t - 1, t - 1, false, HTTOP},
      {"first row below the band is caption", 2 * t, t, true, HTCAPTION},
      {"caption band without a caption test", 500, 20, true, HTCAPTION},
      {"below the caption band", 500, 40, true, HTCLIENT},
      {"inside the close rectangle below the band", 984, 20, true, HTCLOSE},
  };
  // Each case sets its own layout, so with_close decides whether the close rectangle exists for
  // that point.
  for (const auto& c : cases) {
    TitleBarLayout l = close_layout(c.with_close);
    zel_set_title_bar(hwnd_, &l);
    EXPECT_EQ(hit_at(c.x, c.y), c.expected) << c.why;
  }
  // The frame answers every hit test itself, so the class procedure never logs one.
  EXPECT_EQ(index_of("class", WM_NCHITTEST), -1) << "the previous procedure never answers";

  // Without a thick frame the top band is not answered.
  SetWindowLongW(hwnd_, GWL_STYLE, GetWindowLongW(hwnd_, GWL_STYLE) & ~WS_THICKFRAME);
  // A point in the top band (x = 2t, y = t - 1) that was HTTOP with a thick frame is now
  // HTCAPTION.
  EXPECT_EQ(hit_at(2 * t, t - 1), HTCAPTION);
}

// The frame measures from the window's current rectangle. After the move to (230, 340),
// window-relative x 960 lies in the close rectangle (954 to 1000), and x 940 is caption.
TEST_F(FrameMessages, HitTestFollowsTheWindowAcrossTheScreen) {
  install();
  TitleBarLayout layout = close_layout(true);
  zel_set_title_bar(hwnd_, &layout);
  SetWindowPos(hwnd_, nullptr, 230, 340, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT w = window_rect(hwnd_);
  ASSERT_EQ(w.left, 230);
  EXPECT_EQ(SendMessageW(hwnd_, WM_NCHITTEST, 0, screen_point(230 + 960, 340 + 20)), HTCLOSE);
  EXPECT_EQ(SendMessageW(hwnd_, WM_NCHITTEST, 0, screen_point(230 + 940, 340 + 20)), HTCAPTION);
}

// The caption test decides only inside the caption band, below the border band and outside the
// close rectangle. There x = 50 is below 100, so it gives client, and x = 500 gives caption.
// Points below the band, in the close rectangle or in the border band never call it.
TEST_F(FrameMessages, RealCaptionTestDecidesInsideTheBand) {
  install();
  TitleBarLayout layout = close_layout(true);
  layout.caption_test = caption_test_left_control;
  zel_set_title_bar(hwnd_, &layout);

  EXPECT_EQ(hit_at(50, 20), HTCLIENT) << "the host's control in the title bar";
  EXPECT_EQ(hit_at(500, 21), HTCAPTION);
  ASSERT_EQ(caption_calls.size(), 2u);
  EXPECT_EQ(caption_calls[0].x, 50);
  EXPECT_EQ(caption_calls[0].y, 20);
  EXPECT_EQ(caption_calls[1].x, 500);
  EXPECT_EQ(caption_calls[1].y, 21);

  caption_calls.clear();
  hit_at(500, 40);                  // below the band
  hit_at(980, 20);                  // inside the close rectangle
  hit_at(500, thickness_ - 1);      // in the top border band
  EXPECT_TRUE(caption_calls.empty()) << "the caption test is asked only inside the free band";
}

// Without round corners, only a strip of thickness_ at the top stays non-client. With round
// corners the client area covers the whole window. A reinstall changes the frame, which resizes
// the client area and raises ZEL_EVENT_SIZE.
TEST_F(FrameMessages, ClientAreaThroughFrameChange) {
  install(0);
  RECT w = window_rect(hwnd_);
  RECT c = client_screen_rect(hwnd_);
  EXPECT_EQ(c.left, w.left);
  EXPECT_EQ(c.top, w.top + thickness_) << "a top strip stays non-client";
  EXPECT_EQ(c.right, w.right);
  EXPECT_EQ(c.bottom, w.bottom);

  // A second install on a window that has a record is refused, so the frame is removed first.
  ASSERT_EQ(zel_uninstall(hwnd_), 0);
  clear_log();
  install(1);
  EXPECT_GE(index_of("event", ZEL_EVENT_SIZE), 0) << "the frame change resized the client area";
  w = window_rect(hwnd_);
  c = client_screen_rect(hwnd_);
  EXPECT_EQ(c.left, w.left);
  EXPECT_EQ(c.top, w.top) << "round corners: the client covers the whole window";
  EXPECT_EQ(c.right, w.right);
  EXPECT_EQ(c.bottom, w.bottom);
}

// With wParam FALSE the message goes unchanged to the previous procedure, with the same RECT
// pointer. With TRUE the frame answers 0 itself and moves only the top of rgrc[0] down by
// thickness_. {100, 100, 900, 700} becomes {100, 100 + thickness_, 900, 700}.
TEST_F(FrameMessages, CalcSizeWithoutValidRectsGoesToThePreviousProcedure) {
  install(0);
  clear_log();
  RECT r = {100, 100, 900, 700};
  SendMessageW(hwnd_, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  const int i = index_of("class", WM_NCCALCSIZE);
  ASSERT_GE(i, 0);
  EXPECT_EQ(log()[i].wparam, 0u);
  EXPECT_EQ(log()[i].lparam, reinterpret_cast<LPARAM>(&r));

  clear_log();
  NCCALCSIZE_PARAMS params{};
  params.rgrc[0] = {100, 100, 900, 700};
  EXPECT_EQ(SendMessageW(hwnd_, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params)), 0);
  EXPECT_EQ(index_of("class", WM_NCCALCSIZE), -1);
  EXPECT_EQ(params.rgrc[0].left, 100);
  EXPECT_EQ(params.rgrc[0].top, 100 + thickness_);
  EXPECT_EQ(params.rgrc[0].right, 900);
  EXPECT_EQ(params.rgrc[0].bottom, 700);
}

// cbSize must be set before GetMonitorInfoW. The monitor nearest the window is used.
MONITORINFO monitor_of(HWND hwnd) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
  return info;
}

// The previous procedure runs first, then the frame sets the maximized fields from the monitor. On
// a 1920 × 1080 monitor with a 40-pixel taskbar at the bottom, ptMaxPosition is (0, 0), ptMaxSize
// is (1920, 1040) and ptMaxTrackSize is (2420, 1580). ptMinTrackSize keeps the values the message
// came with.
TEST_F(FrameMessages, MinMaxInfoFromTheMonitor) {
  install();
  clear_log();
  MINMAXINFO info{};
  info.ptMinTrackSize = {123, 45};
  info.ptMaxPosition = {-99, -99};
  EXPECT_EQ(SendMessageW(hwnd_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_GE(index_of("class", WM_GETMINMAXINFO), 0) << "the host's procedure answers first";

  const MONITORINFO m = monitor_of(hwnd_);
  EXPECT_EQ(info.ptMaxPosition.x, std::abs(m.rcWork.left - m.rcMonitor.left));
  EXPECT_EQ(info.ptMaxPosition.y, std::abs(m.rcWork.top - m.rcMonitor.top));
  EXPECT_EQ(info.ptMaxSize.x, m.rcWork.right - m.rcWork.left);
  EXPECT_EQ(info.ptMaxSize.y, m.rcWork.bottom - m.rcWork.top);
  EXPECT_EQ(info.ptMaxTrackSize.x, m.rcMonitor.right - m.rcMonitor.left + 500);
  EXPECT_EQ(info.ptMaxTrackSize.y, m.rcMonitor.bottom - m.rcMonitor.top + 500);
  EXPECT_EQ(info.ptMinTrackSize.x, 123);
  EXPECT_EQ(info.ptMinTrackSize.y, 45);
}

// The size limits a host sets in its own procedure, as a Java window does for
// Window.setMinimumSize; a zero size sets nothing.
struct HostLimits {
  // Smallest window size the host allows. A cx of 0 means no minimum.
  SIZE min_track;
  // Largest window size the host allows. A cx of 0 means no maximum.
  SIZE max_track;
};
// Read by host_limits_proc on every WM_GETMINMAXINFO. It is reset at the end of the test that sets
// it.
HostLimits host_limits{};
// Procedure that host_limits_proc replaced, and to which it forwards.
WNDPROC behind_host_limits = nullptr;

// Writes the limits into the MINMAXINFO before forwarding. The frame, installed later, sits in
// front and gets the structure back after this procedure.
LRESULT CALLBACK host_limits_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETMINMAXINFO) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
    if (host_limits.min_track.cx > 0) info->ptMinTrackSize = {host_limits.min_track.cx, host_limits.min_track.cy};
    if (host_limits.max_track.cx > 0) info->ptMaxTrackSize = {host_limits.max_track.cx, host_limits.max_track.cy};
  }
  return CallWindowProcW(behind_host_limits, hwnd, message, wparam, lparam);
}

// The host procedure is set before the install, so the frame forwards to it. Asking for 200 × 150
// under a 600 × 450 minimum gives 600 × 450. Asking for 1000 × 900 under an 800 × 700 maximum
// gives 800 × 700. With no limits, the size asked for, 300 × 250, is kept.
TEST_F(FrameMessages, TheHostsSizeLimitsHold) {
  behind_host_limits = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&host_limits_proc)));
  install();
  const struct {
    const char* why;
    HostLimits limits;
    SIZE asked;
    SIZE expected;
  } cases[] = {
      {"the host's minimum", {{600, 450}, {0, 0}}, {200, 150}, {600, 450}},
      {"the host's maximum", {{0, 0}, {800, 700}}, {1000, 900}, {800, 700}},
      {"no limits of the host", {{0, 0}, {0, 0}}, {300, 250}, {300, 250}},
  };
  for (const auto& c : cases) {
    host_limits = c.limits;
    SetWindowPos(hwnd_, nullptr, 0, 0, c.asked.cx, c.asked.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT w = window_rect(hwnd_);
    EXPECT_EQ(w.right - w.left, c.expected.cx) << c.why;
    EXPECT_EQ(w.bottom - w.top, c.expected.cy) << c.why;
  }
  // Clears the limits so the global carries nothing into later tests.
  host_limits = {};
}

// Asks for an auto-hide bar on one edge of the given monitor rectangle. A nonzero answer means a
// bar is there.
bool autohide_bar_on(UINT edge, const RECT& monitor) {
  APPBARDATA data{};
  data.cbSize = sizeof(data);
  data.uEdge = edge;
  data.rc = monitor;
  return SHAppBarMessage(ABM_GETAUTOHIDEBAREX, &data) != 0;
}

// A maximized window covers exactly the work area. Its client area equals the window, except that
// each edge with an auto-hide bar is pulled back one pixel inside the monitor: a bottom bar on a
// 1080-high monitor puts the client bottom at 1079.
TEST_F(FrameMessages, MaximizedWindowTakesTheWorkArea) {
  install(0);
  ShowWindow(hwnd_, SW_MAXIMIZE);
  pump_messages();
  ASSERT_TRUE(IsZoomed(hwnd_));
  const MONITORINFO m = monitor_of(hwnd_);
  const RECT w = window_rect(hwnd_);
  EXPECT_EQ(w.left, m.rcWork.left);
  EXPECT_EQ(w.top, m.rcWork.top);
  EXPECT_EQ(w.right, m.rcWork.right);
  EXPECT_EQ(w.bottom, m.rcWork.bottom);

  // Expected client: the window, pulled back from edges with an auto-hide taskbar, asked
  // the way the frame asks (Wine answers "auto-hide" but finds no bar on any edge).
  APPBARDATA state{};
  state.cbSize = sizeof(state);
  const bool autohide = (SHAppBarMessage(ABM_GETSTATE, &state) & ABS_AUTOHIDE) != 0;
  RECT expected = w;
  if (autohide) {
    if (autohide_bar_on(ABE_LEFT, m.rcMonitor)) expected.left = m.rcMonitor.left + 1;
    if (autohide_bar_on(ABE_TOP, m.rcMonitor)) expected.top = m.rcMonitor.top + 1;
    if (autohide_bar_on(ABE_RIGHT, m.rcMonitor)) expected.right = m.rcMonitor.right - 1;
    if (autohide_bar_on(ABE_BOTTOM, m.rcMonitor)) expected.bottom = m.rcMonitor.bottom - 1;
  }
  const RECT c = client_screen_rect(hwnd_);
  EXPECT_EQ(c.left, expected.left);
  EXPECT_EQ(c.top, expected.top) << "no top strip while maximized";
  EXPECT_EQ(c.right, expected.right);
  EXPECT_EQ(c.bottom, expected.bottom);
}

// A maximized window lies on the work area, so its top band is the screen's top row: there
// the system refuses a size loop, so the band is caption like the rest of the title bar.
TEST_F(FrameMessages, MaximizedWindowHasNoTopResizeBand) {
  // While maximized, the top edge and the top-left corner are caption, and the close rectangle
  // stays HTCLOSE. After a restore, the same top-edge point sizes again.
  install(0);
  TitleBarLayout layout = close_layout(true);
  zel_set_title_bar(hwnd_, &layout);
  ShowWindow(hwnd_, SW_MAXIMIZE);
  pump_messages();
  ASSERT_TRUE(IsZoomed(hwnd_));
  const int t = thickness_;
  const struct {
    const char* why;
    int x, y;
    int expected;
  } cases[] = {
      {"top edge", 2 * t, t - 1, HTCAPTION},
      {"top-left corner", 1, 1, HTCAPTION},
      {"close rectangle", 980, 1, HTCLOSE},
  };
  for (const auto& c : cases) EXPECT_EQ(hit_at(c.x, c.y), c.expected) << c.why;

  ShowWindow(hwnd_, SW_RESTORE);
  pump_messages();
  ASSERT_FALSE(IsZoomed(hwnd_));
  EXPECT_EQ(hit_at(2 * t, t - 1), HTTOP) << "restored, the band sizes again";
}

// The hit code in wParam decides, not the position; no title bar layout is set. HTCLOSE and
// HTMAXBUTTON presses become WM_LBUTTONDOWN and WM_LBUTTONUP with wParam 0. Their lParam is
// relative to the window rectangle, (980, 12), not to the client area, which starts thickness_
// lower. A caption press passes on unchanged. A move over the caption is also sent as
// WM_MOUSEMOVE, and a move over the border is not.
TEST_F(FrameMessages, ButtonClicksReachTheHostAsClientMessages) {
  install();
  const RECT w = window_rect(hwnd_);
  const LPARAM at_close = screen_point(w.left + 980, w.top + 12);
  const LPARAM window_relative = MAKELPARAM(980, 12);

  clear_log();
  EXPECT_EQ(SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCLOSE, at_close), 0);
  auto seen = entries_of("class");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].what, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(seen[0].wparam, 0u) << "no key-state flags";
  EXPECT_EQ(seen[0].lparam, window_relative);

  clear_log();
  EXPECT_EQ(SendMessageW(hwnd_, WM_NCLBUTTONUP, HTMAXBUTTON, at_close), 0);
  seen = entries_of("class");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].what, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(seen[0].lparam, window_relative);

  clear_log();
  SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, at_close);
  seen = entries_of("class");
  ASSERT_EQ(seen.size(), 1u) << "a caption click goes on untouched";
  EXPECT_EQ(seen[0].what, static_cast<UINT>(WM_NCLBUTTONDOWN));
  EXPECT_EQ(seen[0].wparam, static_cast<WPARAM>(HTCAPTION));
  EXPECT_EQ(seen[0].lparam, at_close);

  clear_log();
  SendMessageW(hwnd_, WM_NCMOUSEMOVE, HTCAPTION, at_close);
  seen = entries_of("class");
  ASSERT_EQ(seen.size(), 2u) << "hover over the title bar is forwarded and still passed on";
  EXPECT_EQ(seen[0].what, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(seen[0].lparam, window_relative);
  EXPECT_EQ(seen[1].what, static_cast<UINT>(WM_NCMOUSEMOVE));

  clear_log();
  SendMessageW(hwnd_, WM_NCMOUSEMOVE, HTTOP, at_close);
  seen = entries_of("class");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].what, static_cast<UINT>(WM_NCMOUSEMOVE));
}

// The event's position relative to the previous procedure's handling of the same message.
void expect_event_order(UINT message, int32_t event, bool event_first) {
  // Uses the first "event" entry with that code and the first "class" entry with that message. The
  // event must carry the message's own wParam and lParam.
  const int e = index_of("event", static_cast<UINT>(event));
  const int c = index_of("class", message);
  ASSERT_GE(e, 0) << "event " << event;
  ASSERT_GE(c, 0) << "message " << message;
  if (event_first) {
    EXPECT_LT(e, c) << "event " << event << " comes before the previous procedure";
  } else {
    EXPECT_GT(e, c) << "event " << event << " comes after the previous procedure";
  }
  EXPECT_EQ(log()[e].wparam, log()[c].wparam);
  EXPECT_EQ(log()[e].lparam, log()[c].lparam);
}

// ZEL_EVENT_SIZE comes after the previous procedure's WM_SIZE. The colourisation, setting, enter,
// exit and DPI events come before theirs. 0x11 and 0x22 only check that the parameters pass
// through. WM_DPICHANGED is sent with a real RECT in lParam.
TEST_F(FrameMessages, EventsAndTheirOrder) {
  install();
  clear_log();
  SetWindowPos(hwnd_, nullptr, 0, 0, 900, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  expect_event_order(WM_SIZE, ZEL_EVENT_SIZE, false);

  const struct {
    UINT message;
    int32_t event;
  } before_cases[] = {
      {WM_DWMCOLORIZATIONCOLORCHANGED, ZEL_EVENT_COLORIZATION_CHANGED},
      {WM_SETTINGCHANGE, ZEL_EVENT_SETTING_CHANGED},
      {WM_ENTERSIZEMOVE, ZEL_EVENT_ENTER_SIZE_MOVE},
      {WM_EXITSIZEMOVE, ZEL_EVENT_EXIT_SIZE_MOVE},
  };
  for (const auto& c : before_cases) {
    clear_log();
    SendMessageW(hwnd_, c.message, 0x11, 0x22);
    expect_event_order(c.message, c.event, true);
  }

  clear_log();
  RECT suggested = window_rect(hwnd_);
  SendMessageW(hwnd_, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
  expect_event_order(WM_DPICHANGED, ZEL_EVENT_DPI_CHANGED, true);
}

// ZEL_EVENT_DESTROYED is the last log entry and comes after the class procedure's WM_NCDESTROY. It
// is the only event raised. The "class-proc-at-ncdestroy" entry carries 1 in wParam when the
// previous procedure is back in place, and the count falls by one.
TEST_F(FrameMessages, DestructionEventIsLastAndAfterThePreviousProcedure) {
  install();
  const int32_t count = zel_get_install_count();
  clear_log();
  DestroyWindow(hwnd_);
  ASSERT_FALSE(log().empty());
  const Entry& last = log().back();
  EXPECT_EQ(last.who, "event");
  EXPECT_EQ(last.what, static_cast<UINT>(ZEL_EVENT_DESTROYED));
  const int nc = index_of("class", WM_NCDESTROY);
  ASSERT_GE(nc, 0);
  EXPECT_LT(nc, static_cast<int>(log().size()) - 1);
  const int proc_check = index_of("class-proc-at-ncdestroy", 0);
  ASSERT_GE(proc_check, 0);
  EXPECT_EQ(log()[proc_check].wparam, 1u) << "the previous procedure is back in place when it sees WM_NCDESTROY";
  EXPECT_EQ(entries_of("event").size(), 1u) << "destruction raises only its own event";
  EXPECT_EQ(zel_get_install_count(), count - 1);
}

// Destruction with a null callback still deletes the record's brush and lowers the count.
TEST_F(FrameMessages, DestructionWithoutCallbackOrWithBrush) {
  ASSERT_EQ(zel_install(hwnd_, nullptr, 0), 0);
  zel_set_background(hwnd_, 0x00112233);
  const HBRUSH brush = frame_record(hwnd_)->background_brush;
  const int32_t count = zel_get_install_count();
  DestroyWindow(hwnd_);
  EXPECT_GE(index_of("class", WM_NCDESTROY), 0);
  EXPECT_EQ(GetObjectType(brush), 0u) << "destruction deletes the brush";
  EXPECT_EQ(zel_get_install_count(), count - 1);
}

// Reads a pixel of the window's client area through a fresh window DC.
COLORREF client_pixel(HWND hwnd, int x, int y) {
  // Each read takes and releases its own DC, so the pixel shows what has been drawn by the time of
  // the call.
  HDC dc = GetDC(hwnd);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}

// Passed to zel_set_background cast to int32_t.
constexpr COLORREF frame_red = RGB(200, 0, 0);

// Outside a size/move loop the previous procedure erases with the class background. Inside one,
// the frame fills with the host's brush, returns 1 and does not call the previous procedure.
TEST_F(FrameMessages, EraseFillsWithTheHostBackgroundOnlyInsideSizeMove) {
  install();
  zel_set_background(hwnd_, static_cast<int32_t>(frame_red));
  HDC dc = GetDC(hwnd_);

  clear_log();
  SendMessageW(hwnd_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_GE(index_of("class", WM_ERASEBKGND), 0) << "outside a loop the previous procedure erases";
  EXPECT_EQ(GetPixel(dc, 50, 50), class_background);

  SendMessageW(hwnd_, WM_ENTERSIZEMOVE, 0, 0);
  clear_log();
  EXPECT_EQ(SendMessageW(hwnd_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
  EXPECT_EQ(index_of("class", WM_ERASEBKGND), -1);
  EXPECT_EQ(GetPixel(dc, 50, 50), frame_red);
  SendMessageW(hwnd_, WM_EXITSIZEMOVE, 0, 0);
  ReleaseDC(hwnd_, dc);
}

// Inside the loop, the resize raises the size event and then a synchronous paint. Both a point in
// the newly exposed area and one near the origin are red. After the loop, a resize and
// UpdateWindow erase with the class background again.
TEST_F(FrameMessages, LiveResizeRepaintsWithTheBackgroundBrush) {
  install();
  zel_set_background(hwnd_, static_cast<int32_t>(frame_red));
  SendMessageW(hwnd_, WM_ENTERSIZEMOVE, 0, 0);
  clear_log();
  // A resize inside the loop: the frame repaints at once, the erase uses the host's colour.
  SetWindowPos(hwnd_, nullptr, 0, 0, 1100, 650, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const int size_event = index_of("event", ZEL_EVENT_SIZE);
  const int paint = index_of("class", WM_PAINT);
  ASSERT_GE(size_event, 0);
  ASSERT_GE(paint, 0) << "WM_SIZE inside the loop repaints synchronously";
  EXPECT_GT(paint, size_event);
  EXPECT_EQ(client_pixel(hwnd_, 1050, 600), frame_red);
  EXPECT_EQ(client_pixel(hwnd_, 20, 20), frame_red);
  SendMessageW(hwnd_, WM_EXITSIZEMOVE, 0, 0);

  // After the loop the window's own background is back.
  SetWindowPos(hwnd_, nullptr, 0, 0, 1000, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateWindow(hwnd_);
  EXPECT_EQ(client_pixel(hwnd_, 20, 20), class_background);
}

// Entering the loop while maximized takes a snapshot: the flag, the zoom state, the monitor and
// its rectangle, the taskbar state and the auto-hide edges. Index 3 is ABE_BOTTOM. WM_MOVE sets
// moved_in_loop. A settings change sets taskbar_state and frame_thickness to -1, and
// zel_update_frame takes the facts again for the same monitor. Leaving the loop clears both flags.
TEST_F(FrameMessages, SizeMoveSnapshotOfAMaximizedWindow) {
  install();
  ShowWindow(hwnd_, SW_MAXIMIZE);
  pump_messages();
  ASSERT_TRUE(IsZoomed(hwnd_));
  zel::FrameData* data = frame_record(hwnd_);
  const HMONITOR monitor = MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST);
  const MONITORINFO m = monitor_of(hwnd_);
  APPBARDATA state{};
  state.cbSize = sizeof(state);
  const auto taskbar = static_cast<int32_t>(SHAppBarMessage(ABM_GETSTATE, &state));

  SendMessageW(hwnd_, WM_ENTERSIZEMOVE, 0, 0);
  EXPECT_EQ(data->in_size_move, 1);
  EXPECT_EQ(data->snap_zoomed, 1);
  EXPECT_EQ(data->snap_monitor, monitor);
  EXPECT_TRUE(EqualRect(&data->snap_monitor_rect, &m.rcMonitor));
  EXPECT_EQ(data->taskbar_state, taskbar);
  const bool autohide = (taskbar & ABS_AUTOHIDE) != 0;
  EXPECT_EQ(data->autohide_edges[3], autohide && autohide_bar_on(ABE_BOTTOM, m.rcMonitor) ? 1 : 0);

  EXPECT_EQ(data->moved_in_loop, 0);
  SendMessageW(hwnd_, WM_MOVE, 0, 0);
  EXPECT_EQ(data->moved_in_loop, 1);
  EXPECT_EQ(data->taskbar_state, taskbar) << "same monitor: the snapshot stays valid";

  // A settings change inside the loop invalidates the taskbar facts; the next client
  // calculation takes them anew for the window's monitor rather than reusing old edges.
  SendMessageW(hwnd_, WM_SETTINGCHANGE, 0, 0);
  EXPECT_EQ(data->taskbar_state, -1);
  EXPECT_EQ(data->frame_thickness, -1);
  zel_update_frame(hwnd_);
  EXPECT_EQ(data->taskbar_state, taskbar);
  EXPECT_EQ(data->snap_monitor, monitor);

  SendMessageW(hwnd_, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(data->in_size_move, 0);
  EXPECT_EQ(data->moved_in_loop, 0);
}

// A move outside a loop sets neither moved_in_loop nor snap_monitor. Entering while restored sets
// snap_zoomed to 0 and leaves the monitor null until the first move in the loop.
TEST_F(FrameMessages, MovesOutsideALoopChangeNothing) {
  install();
  zel::FrameData* data = frame_record(hwnd_);
  SetWindowPos(hwnd_, nullptr, 150, 160, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(data->moved_in_loop, 0);
  EXPECT_EQ(data->snap_monitor, nullptr);

  SendMessageW(hwnd_, WM_ENTERSIZEMOVE, 0, 0);  // not maximized: only the zoom state is noted
  EXPECT_EQ(data->snap_zoomed, 0);
  EXPECT_EQ(data->snap_monitor, nullptr);
  SetWindowPos(hwnd_, nullptr, 170, 180, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(data->moved_in_loop, 1);
  EXPECT_EQ(data->snap_monitor, MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST))
      << "the first move records the monitor";
  const RECT w = window_rect(hwnd_);
  const RECT c = client_screen_rect(hwnd_);
  EXPECT_EQ(c.top, w.top + thickness_) << "a restored window keeps its top strip during the loop";
  SendMessageW(hwnd_, WM_EXITSIZEMOVE, 0, 0);
}

// Even a 96-to-96 change sets frame_thickness, dpi and taskbar_state to -1. The next hit test
// refills the thickness and the dpi but not the taskbar state.
TEST_F(FrameMessages, DpiChangeInvalidatesTheCacheAndTheNextHitTestRefillsIt) {
  install();
  zel::FrameData* data = frame_record(hwnd_);
  RECT suggested = window_rect(hwnd_);
  SendMessageW(hwnd_, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(data->frame_thickness, -1);
  EXPECT_EQ(data->dpi, -1);
  EXPECT_EQ(data->taskbar_state, -1);
  hit_at(500, 300);
  EXPECT_EQ(data->frame_thickness, thickness_);
  EXPECT_EQ(static_cast<UINT>(data->dpi), GetDpiForWindow(hwnd_));
}

// The record as the host's callback finds it when each event arrives.
struct EventState {
  // Event code, followed by copies of record fields at the moment the callback ran.
  int32_t code;
  int32_t frame_thickness, dpi, taskbar_state;
  int32_t in_size_move, moved_in_loop, snap_zoomed;
};
// Cleared after the maximize, so only the events sent below are kept.
std::vector<EventState> event_states;

// Looks up the record itself and skips events for a window without one.
void record_event_state(void* hwnd, int32_t code, uint64_t /*wparam*/, int64_t /*lparam*/) {
  const zel::FrameData* d = frame_record(static_cast<HWND>(hwnd));
  if (d == nullptr) return;
  event_states.push_back(
      {code, d->frame_thickness, d->dpi, d->taskbar_state, d->in_size_move, d->moved_in_loop, d->snap_zoomed});
}

// First recorded state with that code, or null when that event never came.
const EventState* state_at(int32_t code) {
  for (const EventState& s : event_states) {
    if (s.code == code) return &s;
  }
  return nullptr;
}

// Each event sees the record already changed by its message. The enter event sees the snapshot and
// a taskbar state already taken. The settings and DPI events see the three caches at -1. The exit
// event sees both loop flags cleared.
TEST_F(FrameMessages, EventsSeeTheRecordAlreadyUpdated) {
  ASSERT_EQ(zel_install(hwnd_, record_event_state, 0), 0);
  ShowWindow(hwnd_, SW_MAXIMIZE);
  pump_messages();
  ASSERT_TRUE(IsZoomed(hwnd_));
  event_states.clear();

  SendMessageW(hwnd_, WM_ENTERSIZEMOVE, 0, 0);
  SendMessageW(hwnd_, WM_MOVE, 0, 0);
  SendMessageW(hwnd_, WM_SETTINGCHANGE, 0, 0);
  zel_update_frame(hwnd_);  // takes the taskbar facts anew
  RECT suggested = window_rect(hwnd_);
  SendMessageW(hwnd_, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
  SendMessageW(hwnd_, WM_EXITSIZEMOVE, 0, 0);

  const EventState* enter = state_at(ZEL_EVENT_ENTER_SIZE_MOVE);
  ASSERT_NE(enter, nullptr);
  EXPECT_EQ(enter->in_size_move, 1);
  EXPECT_EQ(enter->snap_zoomed, 1) << "the snapshot is taken before the event";
  EXPECT_NE(enter->taskbar_state, -1);

  for (const int32_t code : {ZEL_EVENT_SETTING_CHANGED, ZEL_EVENT_DPI_CHANGED}) {
    const EventState* s = state_at(code);
    ASSERT_NE(s, nullptr) << code;
    EXPECT_EQ(s->frame_thickness, -1) << code << ": the cache is invalidated before the event";
    EXPECT_EQ(s->dpi, -1) << code;
    EXPECT_EQ(s->taskbar_state, -1) << code;
  }

  const EventState* exit = state_at(ZEL_EVENT_EXIT_SIZE_MOVE);
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->in_size_move, 0) << "the loop flags are cleared before the event";
  EXPECT_EQ(exit->moved_in_loop, 0);
}

// Hit tests come with every mouse move: with a valid cache only the window rectangle and
// the style are read; the DPI only inside a size/move loop or to refill the cache.
TEST_F(FrameMessages, HitTestPlatformReads) {
  // import_counter counts the frame's platform calls. n refers to the live counters, and reset
  // zeroes them before each measurement. Each point costs one window-rectangle read and one
  // window-long read, and no DPI, metric, monitor, zoom or app-bar call.
  install();
  TitleBarLayout layout = close_layout(true);
  layout.caption_test = caption_test_left_control;
  zel_set_title_bar(hwnd_, &layout);
  ASSERT_TRUE(import_counter::install());
  const import_counter::Counts& n = import_counter::counts();

  const struct {
    const char* why;
    int x, y;
  } points[] = {{"client area", 500, 300}, {"caption band with the host's test", 500, 20}, {"close", 980, 20}};
  for (const auto& p : points) {
    import_counter::reset();
    hit_at(p.x, p.y);
    EXPECT_EQ(n.window_rect, 1) << p.why;
    EXPECT_EQ(n.window_long, 1) << p.why;
    EXPECT_EQ(n.dpi, 0) << p.why;
    EXPECT_EQ(n.system_metrics, 0) << p.why;
    EXPECT_EQ(n.monitor_from_window + n.monitor_info + n.is_zoomed + n.app_bar, 0) << p.why;
  }

  SendMessageW(hwnd_, WM_ENTERSIZEMOVE, 0, 0);
  import_counter::reset();
  hit_at(500, 300);
  EXPECT_EQ(n.dpi, 1) << "inside a loop the current DPI is asked";
  EXPECT_EQ(n.system_metrics, 0) << "the thickness stays cached";
  SendMessageW(hwnd_, WM_EXITSIZEMOVE, 0, 0);

  // After the settings change, one hit test refills the cache with one DPI read and two
  // system-metric reads. The next hit test reads neither.
  SendMessageW(hwnd_, WM_SETTINGCHANGE, 0, 0);
  import_counter::reset();
  hit_at(500, 300);
  EXPECT_EQ(n.dpi, 1) << "the invalid cache is refilled";
  EXPECT_EQ(n.system_metrics, 2);
  import_counter::reset();
  hit_at(500, 300);
  EXPECT_EQ(n.dpi + n.system_metrics, 0) << "and used from then on";
}

// A maximized window asks for the taskbar once per size/move loop; client calculations after
// the first move reuse the answer.
TEST_F(FrameMessages, TaskbarIsAskedOncePerLoop) {
  // Each taskbar query costs 1 app-bar call, or 5 when auto-hide is on. zel_update_frame outside
  // the loop queries again each time. Entering the loop queries once for the snapshot. After a
  // move, two frame updates make no query.
  install();
  ShowWindow(hwnd_, SW_MAXIMIZE);
  pump_messages();
  ASSERT_TRUE(IsZoomed(hwnd_));
  ASSERT_TRUE(import_counter::install());
  const import_counter::Counts& n = import_counter::counts();
  APPBARDATA state{};
  state.cbSize = sizeof(state);
  const bool autohide = (SHAppBarMessage(ABM_GETSTATE, &state) & ABS_AUTOHIDE) != 0;
  const int per_query = autohide ? 5 : 1;  // the state, then the four edges

  import_counter::reset();
  zel_update_frame(hwnd_);
  EXPECT_EQ(n.app_bar, per_query) << "outside a loop the facts are fresh";

  import_counter::reset();
  SendMessageW(hwnd_, WM_ENTERSIZEMOVE, 0, 0);
  EXPECT_EQ(n.app_bar, per_query) << "the snapshot";
  SendMessageW(hwnd_, WM_MOVE, 0, 0);
  import_counter::reset();
  zel_update_frame(hwnd_);
  zel_update_frame(hwnd_);
  EXPECT_EQ(n.app_bar, 0) << "after the first move the snapshot answers";
  SendMessageW(hwnd_, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace
