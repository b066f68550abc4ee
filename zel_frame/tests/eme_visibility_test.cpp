// Visibility, swapping, cloaking and painting of browser windows on real windows under Wine:
// a host window with stand-in browser windows (each with a window nested inside).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eme_data.h"
#include "eme_import_seam.h"
#include "eme_browser_windows.h"

using namespace eme_test;

namespace {

// The host's record as other code in the process sees it: through its window property.
zel::EmeData* eme_record_of(HWND host) { return static_cast<zel::EmeData*>(GetPropW(host, L"ZelEmeData")); }

constexpr COLORREF dark_colour = RGB(30, 30, 30);
constexpr COLORREF red = RGB(255, 0, 0);

// The fill colour belongs to the whole process and the tests below change it, so the default
// is read when the program starts, before any test can have set a colour.
const int32_t fill_colour_at_start = zel_eme_get_fill_color();

class EmeVisibility : public ::testing::Test {
 protected:
  void SetUp() override {
    // Before the first export: the library resolves the DWM functions at install.
    ASSERT_TRUE(eme_seam::install());
    // Drops messages recorded by earlier tests or during setup, so later counts start from this
    // fixture.
    seen().clear();
    host_ = create_host();
    ASSERT_NE(host_, nullptr);
    ASSERT_EQ(zel_eme_install(host_, 4), 0);
    // a_ spans x 10..210 and y 10..160 in the host. b_ sits beside it at x 300, so the two never
    // overlap.
    a_ = add_browser(10, 10, 200, 150);
    b_ = add_browser(300, 10, 200, 150);
    inner_a_ = create_browser(a_, 20, 20, 50, 50);
    ASSERT_NE(inner_a_, nullptr);
    // The nested window is hooked with its child: registered again after it exists.
    ASSERT_EQ(zel_eme_remove_child(host_, a_), 0);
    ASSERT_EQ(zel_eme_add_child(host_, a_, 10, 10, 200, 150), 0);
    // Shown again after re-registration, so a_ starts visible and not marked hidden.
    ShowWindow(a_, SW_SHOWNOACTIVATE);
    pump_messages();
    seen().clear();  // what the browsers saw before they were hooked
  }
  void TearDown() override {
    zel_eme_uninstall(host_);
    DestroyWindow(host_);
    pump_messages();
  }
  HWND add_browser(int x, int y, int width, int height) {
    HWND child = create_browser(host_, x, y, width, height);
    EXPECT_NE(child, nullptr);
    EXPECT_EQ(zel_eme_add_child(host_, child, x, y, width, height), 0);
    return child;
  }
  zel::EmeData* data() { return eme_record_of(host_); }
  // Finds the child's slot by a linear scan of the host record's children.
  zel::EmeChild& entry(HWND child) {
    zel::EmeData* d = data();
    for (int32_t i = 0; i < d->count; ++i) {
      if (d->children[i].hwnd == child) return d->children[i];
    }
    ADD_FAILURE() << "not registered";
    // Returns slot 0 only so that a reference can still be returned. The test has already failed
    // at this point.
    return d->children[0];
  }
  static bool hidden_mark(HWND window) { return GetPropW(window, L"ZelEmeManagedHidden") != nullptr; }
  static int32_t dark(HWND window) {
    auto* state = static_cast<zel::EmePaintState*>(GetPropW(window, L"ZelEmePaintState"));
    // Returns -1 when the window has no paint state, which sets "never hooked" apart from dark 0
    // and dark 1.
    return state != nullptr ? state->dark : -1;
  }
  HWND host_ = nullptr;
  HWND a_ = nullptr;
  HWND b_ = nullptr;
  HWND inner_a_ = nullptr;
};

// --- show and hide -------------------------------------------------------------------------

TEST_F(EmeVisibility, HideMarksDarkensAndHidesAndNoOutsideShowUndoesIt) {
  ASSERT_TRUE(IsWindowVisible(a_));
  zel_eme_hide_child(a_);
  EXPECT_FALSE(IsWindowVisible(a_));
  EXPECT_TRUE(hidden_mark(a_));
  EXPECT_EQ(dark(a_), 1);
  EXPECT_EQ(dark(inner_a_), 1) << "the nested window shares the paint state";

  // Tries both outside routes to visibility: ShowWindow and SetWindowPos with SWP_SHOWWINDOW.
  ShowWindow(a_, SW_SHOW);
  SetWindowPos(a_, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  // Lets any queued show take effect before visibility is checked.
  pump_messages();
  EXPECT_FALSE(IsWindowVisible(a_)) << "shows from outside are stripped while the host wants it hidden";

  zel_eme_show_child(a_);
  EXPECT_TRUE(IsWindowVisible(a_));
  EXPECT_FALSE(hidden_mark(a_));
  EXPECT_EQ(dark(a_), 0);
}

TEST_F(EmeVisibility, AnOutsideShowOfAChildNotMarkedHiddenGoesThrough) {
  // b_ was never hidden through the library, so it carries no hidden mark, only the darkening that
  // any hide causes.
  ShowWindow(b_, SW_HIDE);
  EXPECT_EQ(dark(b_), 1) << "a hide from anyone darkens";
  ShowWindow(b_, SW_SHOWNOACTIVATE);
  EXPECT_TRUE(IsWindowVisible(b_));
  EXPECT_EQ(dark(b_), 1) << "only the library's show clears the dark state";
}

TEST_F(EmeVisibility, NullWindowsAreIgnored) {
  zel_eme_show_child(nullptr);
  zel_eme_hide_child(nullptr);
  zel_eme_cloak_child(nullptr);
  zel_eme_uncloak_child(nullptr);
  zel_eme_darken_browser(nullptr, 1, 2, 3);
  zel_eme_suppress_parent_erase(nullptr);
  EXPECT_TRUE(IsWindowVisible(a_));
}

// --- swap ------------------------------------------------------------------------------------

TEST_F(EmeVisibility, SwapShowsAtTargetsAndHidesInOneBatch) {
  zel_eme_hide_child(b_);
  // While b_ is hidden, the new bounds are only recorded and the entry is flagged dirty. They are
  // applied when the child is next shown.
  zel_eme_set_bounds(host_, b_, 320, 40, 180, 120);
  ASSERT_EQ(entry(b_).dirty, 1);
  // The final false keeps this window from being registered with the host, so the swap must place
  // it without a record.
  HWND loose = create_browser(host_, 600, 300, 80, 60, false);  // not registered

  void* hide[] = {a_, nullptr};
  void* show[] = {b_, loose};
  // Expects 3: a_ is hidden, the null slot is skipped, and b_ and loose are shown.
  EXPECT_EQ(zel_eme_swap_children(host_, hide, 2, show, 2), 3);
  pump_messages();

  EXPECT_FALSE(IsWindowVisible(a_));
  EXPECT_TRUE(hidden_mark(a_));
  EXPECT_EQ(dark(a_), 1);
  EXPECT_TRUE(IsWindowVisible(b_)) << "a swap shows a child marked hidden: it is the library's own batch";
  EXPECT_FALSE(hidden_mark(b_));
  EXPECT_EQ(dark(b_), 0);
  const RECT placed = rect_in_parent(b_);
  EXPECT_EQ(placed.left, 320);
  EXPECT_EQ(placed.top, 40);
  EXPECT_EQ(placed.right - placed.left, 180);
  EXPECT_EQ(placed.bottom - placed.top, 120);
  // Showing applied the pending bounds, so the applied fields now match and the dirty flag is
  // cleared.
  EXPECT_EQ(entry(b_).dirty, 0);
  EXPECT_EQ(entry(b_).applied_x, 320);
  EXPECT_EQ(entry(b_).applied_height, 120);

  EXPECT_TRUE(IsWindowVisible(loose)) << "an unregistered window is shown in place";
  const RECT in_place = rect_in_parent(loose);
  EXPECT_EQ(in_place.left, 600);
  EXPECT_EQ(in_place.right - in_place.left, 80);
  DestroyWindow(loose);
}

// A swap between views of different sizes: the part of the hidden view that no shown view
// covers is repainted by the host, so the hidden view's image does not stay there.
TEST_F(EmeVisibility, ASwapRepaintsWhatTheHiddenViewUncovers) {
  zel_eme_hide_child(b_);
  // Shrinks b_ to x 10..90 and y 10..70, inside a_'s area of 10..210 by 10..160.
  zel_eme_set_bounds(host_, b_, 10, 10, 80, 60);  // the shown view is smaller
  pump_messages();
  // Empties the host's update region, so only what the swap invalidates is left in it.
  ValidateRect(host_, nullptr);

  void* hide[] = {a_};
  void* show[] = {b_};
  ASSERT_EQ(zel_eme_swap_children(host_, hide, 1, show, 1), 2);
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(host_, update, FALSE);
  // The point (150, 120) lies inside a_'s old area but outside b_'s new area of 10..90 by 10..70,
  // so the host must have invalidated it.
  EXPECT_TRUE(PtInRegion(update, 150, 120)) << "the hidden view's area outside the shown one is not repainted";
  DeleteObject(update);
  pump_messages();
  RECT left{};
  // After pumping, a false return means the host painted everything the swap invalidated.
  EXPECT_FALSE(GetUpdateRect(host_, &left, FALSE)) << "the host repainted it";
}

TEST_F(EmeVisibility, SwapCounts) {
  HWND gone = create_browser(host_, 0, 0, 10, 10);
  // A handle that was valid once but now names no window.
  DestroyWindow(gone);
  void* both[] = {a_, b_};
  void* one_gone[] = {gone};
  EXPECT_EQ(zel_eme_swap_children(host_, nullptr, 5, both, 2), 2) << "no hide list: its count is ignored";
  EXPECT_EQ(zel_eme_swap_children(host_, both, 0, both, 0), 0) << "nothing to do";
  EXPECT_EQ(zel_eme_swap_children(host_, one_gone, 1, nullptr, 0), 0) << "a destroyed window does not join";
  // INT32_MAX plus -INT32_MAX is 0. A sum checked for being negative would pass, so each count
  // must be checked on its own.
  EXPECT_EQ(zel_eme_swap_children(host_, both, INT32_MAX, both, -INT32_MAX), -1)
      << "a negative count is refused before the counts are added";
  EXPECT_TRUE(IsWindowVisible(a_));
  EXPECT_TRUE(IsWindowVisible(b_));
}

// A negative count is the caller's mistake: refused, and nothing is shown, hidden or marked.
TEST_F(EmeVisibility, ASwapWithANegativeCountIsRefused) {
  // Sets up the opposite state to what the swap would produce: a_ visible and unmarked, b_ hidden
  // and marked.
  zel_eme_hide_child(b_);
  void* hide[] = {a_};
  void* show[] = {b_};
  const struct {
    const char* why;
    int32_t hide_count;
    int32_t show_count;
  } cases[] = {
      {"negative hide count", -1, 1},
      {"negative show count", 1, -1},
      {"both negative", -5, -2},
  };
  // After each refused call, both windows must still be in exactly their starting state.
  for (const auto& c : cases) {
    EXPECT_EQ(zel_eme_swap_children(host_, hide, c.hide_count, show, c.show_count), -1) << c.why;
    EXPECT_TRUE(IsWindowVisible(a_)) << c.why;
    EXPECT_FALSE(hidden_mark(a_)) << c.why;
    EXPECT_FALSE(IsWindowVisible(b_)) << c.why;
    EXPECT_TRUE(hidden_mark(b_)) << c.why;
  }
}

TEST_F(EmeVisibility, SwapOnAHostNotInstalledShowsInPlace) {
  // This host never gets zel_eme_install, so no library record exists for it.
  HWND other_host = create_host(900, 50, 300, 300);
  HWND loose = create_browser(other_host, 5, 6, 70, 80, false);
  void* show[] = {loose};
  // Only the show list is given. The window is made visible where it was created, at x 5.
  EXPECT_EQ(zel_eme_swap_children(other_host, nullptr, 0, show, 1), 1);
  EXPECT_TRUE(IsWindowVisible(loose));
  EXPECT_EQ(rect_in_parent(loose).left, 5);
  DestroyWindow(other_host);
}

// --- cloaking --------------------------------------------------------------------------------

TEST_F(EmeVisibility, CloakResolvesTheCompositorFunctionAndCallsItForTheWindowTree) {
  // Setup has already called install, and install looks up the compositor function, so the name is
  // expected in the list.
  const auto& names = eme_seam::resolved_names();
  EXPECT_NE(std::find(names.begin(), names.end(), "DwmSetWindowAttribute"), names.end());
  // Empties the list so that only the two calls below are counted.
  eme_seam::cloak_calls().clear();

  zel_eme_cloak_child(a_);
  zel_eme_uncloak_child(a_);
  const auto& calls = eme_seam::cloak_calls();
  ASSERT_EQ(calls.size(), 4u);
  // Order: cloak sets value 1 on a_ and then on its nested window, and uncloak does the same with
  // value 0. Every call passes a size of 4 bytes.
  const eme_seam::CloakCall expected[] = {{a_, 13, 1, 4}, {inner_a_, 13, 1, 4}, {a_, 13, 0, 4}, {inner_a_, 13, 0, 4}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i].hwnd, expected[i].hwnd) << i;
    EXPECT_EQ(calls[i].attribute, expected[i].attribute) << i;
    EXPECT_EQ(calls[i].value, expected[i].value) << i;
    EXPECT_EQ(calls[i].size, expected[i].size) << i;
  }
  // Cloaking goes only through the compositor and leaves the hidden mark and the dark state alone.
  EXPECT_FALSE(hidden_mark(a_)) << "cloaking leaves the visibility marks alone";
  EXPECT_EQ(dark(a_), 0);
}

// --- painting --------------------------------------------------------------------------------

TEST_F(EmeVisibility, DarkAndClearPaintingReadBack) {
  // Red is distinct from the dark colour, so the two paths can be told apart by pixel.
  zel_eme_set_fill_color(255, 0, 0);
  repaint(host_);
  // (150, 100) in a_'s client area lies outside inner_a_, which covers 20..70 by 20..70, so the
  // pixel shows a_'s own erase.
  EXPECT_EQ(pixel(a_, 150, 100), red) << "clear: the erase fill stays, the browser draws nothing";
  EXPECT_EQ(seen_count(a_, WM_PAINT), 0) << "the browser's own procedure never sees WM_PAINT";
  EXPECT_EQ(seen_count(a_, WM_ERASEBKGND), 0);

  // A hide of the nested window darkens the paint state it shares with its child.
  ShowWindow(inner_a_, SW_HIDE);
  repaint(host_);
  // The nested window's hide darkened the shared state, so a_ itself now paints the dark colour.
  EXPECT_EQ(pixel(a_, 150, 100), dark_colour) << "dark paints the fixed colour, not the fill colour";

  // Only the library's show clears the shared dark state, so red returns.
  zel_eme_show_child(a_);
  repaint(host_);
  EXPECT_EQ(pixel(a_, 150, 100), red);
  EXPECT_EQ(seen_count(a_, WM_PAINT), 0);
}

TEST_F(EmeVisibility, FillColourFollowsTheSetterAndStartsAtTheDefault) {
  // RGB(30, 30, 30) is 0x001E1E1E, the same value as dark_colour.
  EXPECT_EQ(fill_colour_at_start, 0x001E1E1E);
  zel_eme_set_fill_color(300, 0, 0);
  // Only the low 8 bits of each channel are kept: 300 & 0xFF is 44, which is 0x2C, in the red
  // byte.
  EXPECT_EQ(zel_eme_get_fill_color(), 0x0000002C);
  zel_eme_set_fill_color(0, 0, 255);
  // A COLORREF stores blue in bits 16..23, so blue 255 reads back as 0x00FF0000.
  EXPECT_EQ(zel_eme_get_fill_color(), 0x00FF0000);
}

TEST_F(EmeVisibility, DarkenBrowserSetsTheClassBackgroundOfTheWindowTree) {
  // A STATIC child has a different class from a_, so the darkening must reach classes other than
  // the browser's.
  HWND other_class = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, a_, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  zel_eme_darken_browser(a_, 10, 20, 30);
  for (HWND window : {a_, other_class}) {
    LOGBRUSH info{};
    ASSERT_NE(GetObjectW(reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND)), sizeof(info), &info),
              0);
    EXPECT_EQ(info.lbColor, RGB(10, 20, 30)) << "descendants of another class too";
  }
  // Two different handles: each class got its own brush rather than one shared brush.
  EXPECT_NE(GetClassLongPtrW(other_class, GCLP_HBRBACKGROUND), GetClassLongPtrW(a_, GCLP_HBRBACKGROUND))
      << "each class a brush of its own";
  DestroyWindow(other_class);
}

TEST_F(EmeVisibility, SuppressParentEraseUsesTheFillColourAndClipsChildren) {
  // Clears both clip styles first, so the test shows that the suppress call sets them.
  SetWindowLongW(b_, GWL_STYLE, GetWindowLongW(b_, GWL_STYLE) & ~(WS_CLIPCHILDREN | WS_CLIPSIBLINGS));
  zel_eme_set_fill_color(1, 2, 3);
  zel_eme_suppress_parent_erase(b_);
  EXPECT_EQ((GetWindowLongW(b_, GWL_STYLE) & (WS_CLIPCHILDREN | WS_CLIPSIBLINGS)),
            static_cast<LONG>(WS_CLIPCHILDREN | WS_CLIPSIBLINGS));
  LOGBRUSH info{};
  ASSERT_NE(GetObjectW(reinterpret_cast<HBRUSH>(GetClassLongPtrW(b_, GCLP_HBRBACKGROUND)), sizeof(info), &info), 0);
  EXPECT_EQ(info.lbColor, RGB(1, 2, 3));
}

// --- brushes do not leak, and a class background is never a brush anything else uses -------

TEST_F(EmeVisibility, AClassKeepsOneBrushOfItsOwnPerColourChange) {
  const int created_before = eme_seam::brushes_created();
  const int deleted_before = eme_seam::brushes_deleted();
  HBRUSH previous = nullptr;
  // Darken and fill together give six colour pairs in turn. The brush the class holds changes
  // often, so any brush left undeleted would show up.
  for (int i = 0; i < 2000; ++i) {
    zel_eme_darken_browser(a_, 100 + i % 2, 0, 0);  // two colours in turn
    zel_eme_set_fill_color(0, 100 + i % 3, 0);        // three colours in turn
    const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(a_, GCLP_HBRBACKGROUND));
    // When the class brush changed, the brush it replaced must no longer exist as a GDI object.
    if (previous != nullptr && brush != previous) {
      EXPECT_EQ(GetObjectType(previous), 0u) << "the class's earlier brush was not deleted, call " << i;
    }
    previous = brush;
  }
  // Darkening twice in a row with the colour the class already has must leave the class's brush as
  // it is.
  zel_eme_darken_browser(a_, 101, 0, 0);
  zel_eme_darken_browser(a_, 101, 0, 0);
  EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(a_, GCLP_HBRBACKGROUND)), previous)
      << "the colour the class has already: nothing changes";
  const int alive = (eme_seam::brushes_created() - created_before) - (eme_seam::brushes_deleted() - deleted_before);
  EXPECT_LE(alive, 3 + 16 + 1) << "one per class, the fills' recent colours and the dark one";
}

TEST_F(EmeVisibility, AnimatedColoursKeepTheLiveBrushesBoundedAndNeverDeleteOneInUse) {
  // The host's class got a brush of the fill colour at install; the swap below hides b_.
  const auto host_class_brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(host_, GCLP_HBRBACKGROUND));
  // A window of a class of its own whose erase the host suppresses.
  HWND plain_parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 900, 50, 200, 200, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
  zel_eme_suppress_parent_erase(plain_parent);
  const auto suppressed_brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(plain_parent, GCLP_HBRBACKGROUND));

  const int created_before = eme_seam::brushes_created();
  const int deleted_before = eme_seam::brushes_deleted();
  int most_alive = 0;
  for (int i = 0; i < 20000; ++i) {
    // Every call a colour not seen before, as a host animating its colours gives.
    zel_eme_darken_browser(a_, i & 0xFF, (i >> 8) & 0xFF, 1);
    zel_eme_set_fill_color(i & 0xFF, (i >> 8) & 0xFF, 2);
    const int alive = (eme_seam::brushes_created() - created_before) - (eme_seam::brushes_deleted() - deleted_before);
    if (alive > most_alive) most_alive = alive;
  }
  // Measures the peak during the loop rather than only at the end, so a build-up that is later
  // released would still fail.
  EXPECT_LE(most_alive, 64) << "brushes kept for colours no window uses any more";

  // Brushes that classes still use are alive and keep their colours.
  for (HBRUSH in_use : {host_class_brush, suppressed_brush,
                        reinterpret_cast<HBRUSH>(GetClassLongPtrW(a_, GCLP_HBRBACKGROUND))}) {
    LOGBRUSH info{};
    EXPECT_NE(GetObjectW(in_use, sizeof(info), &info), 0) << "a brush a class uses was deleted";
  }
  LOGBRUSH darkened{};
  const auto class_brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(a_, GCLP_HBRBACKGROUND));
  ASSERT_NE(GetObjectW(class_brush, sizeof(darkened), &darkened), 0);
  // The last i is 19999: 19999 & 0xFF is 31 and 19999 >> 8 is 78, so the class brush must be
  // RGB(31, 78, 1).
  EXPECT_EQ(darkened.lbColor, RGB(19999 & 0xFF, (19999 >> 8) & 0xFF, 1));
  // The erase of a hooked window fills with the current colour.
  repaint(host_);
  // The hooked erase uses the fill colour RGB(31, 78, 2), not the class brush colour, which has
  // blue 1.
  EXPECT_EQ(pixel(a_, 150, 100), RGB(19999 & 0xFF, (19999 >> 8) & 0xFF, 2));
  DestroyWindow(plain_parent);
}

// The colour an erase of a hooked window paints, read back from a memory device context.
COLORREF erase_colour(HWND window) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // A 16 by 16 bitmap is enough because only one pixel is read back.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT all{0, 0, 16, 16};
  // Prefilled white, so any pixel the erase leaves alone reads back as white, not as the fill.
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Sent directly with the memory DC as wParam, so the erase draws into the bitmap and not on the
  // screen.
  SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
  const COLORREF colour = GetPixel(memory, 5, 5);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return colour;
}

// A class that is unregistered takes its background brush with it (the system deletes it): a
// per-panel host class, or a component's class inside a browser that unloads.
TEST_F(EmeVisibility, AClassThatGoesTakesNoBrushOfTheLibrarysFillsWithIt) {
  const struct {
    const char* why;
    void (*give_class_background)(HWND window, COLORREF fill);
  } cases[] = {
      {"a host window of a class of its own", [](HWND w, COLORREF) { zel_eme_install(w, 4); }},
      {"a window whose erase the host suppresses", [](HWND w, COLORREF) { zel_eme_suppress_parent_erase(w); }},
      {"a window darkened in the fill colour",
       [](HWND w, COLORREF fill) { zel_eme_darken_browser(w, GetRValue(fill), GetGValue(fill), GetBValue(fill)); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Red is 40 + n, so each case sets a fill colour that earlier cases did not use.
    const COLORREF fill = RGB(40 + n, 80, 120);
    zel_eme_set_fill_color(GetRValue(fill), GetGValue(fill), GetBValue(fill));
    // Precondition: before any class goes away, a hooked erase paints the current fill.
    ASSERT_EQ(erase_colour(a_), fill) << c.why;
    const std::wstring name = L"ZelPanelClass" + std::to_wstring(n++);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name.c_str();
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND panel = CreateWindowExW(0, name.c_str(), L"panel", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    c.give_class_background(panel, fill);
    // Captured before the class is unregistered, so it can be checked after the class is gone.
    const auto class_brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(panel, GCLP_HBRBACKGROUND));
    zel_eme_uninstall(panel);
    DestroyWindow(panel);
    ASSERT_TRUE(UnregisterClassW(name.c_str(), GetModuleHandleW(nullptr))) << c.why;
    EXPECT_EQ(GetObjectType(class_brush), 0u) << c.why << ": the system deletes a class's background";

    // a_ still erases in the fill colour after the panel's class and its brush are gone. The fill
    // must therefore come from a brush other than the one the class took with it.
    EXPECT_EQ(erase_colour(a_), fill) << c.why << ": the fills' brush went with the class";
  }
}

TEST_F(EmeVisibility, ABackgroundTheLibraryDidNotMakeIsNeverDeleted) {
  // Created by the test and put into the class at registration, so the test owns it and deletes it
  // at the end.
  const HBRUSH own = CreateSolidBrush(RGB(9, 8, 7));
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = own;
  wc.lpszClassName = L"ZelOwnBackground";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND window = CreateWindowExW(0, L"ZelOwnBackground", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  zel_eme_darken_browser(window, 1, 1, 1);
  zel_eme_suppress_parent_erase(window);
  // After both calls that would replace the class background, the test's brush must still be a
  // live brush object.
  EXPECT_EQ(GetObjectType(own), static_cast<DWORD>(OBJ_BRUSH)) << "the class's own brush belongs to its owner";
  DestroyWindow(window);
  UnregisterClassW(L"ZelOwnBackground", GetModuleHandleW(nullptr));
  DeleteObject(own);
}

TEST_F(EmeVisibility, ColoursForWindowsThatAreGoneKeepNoBrushAlive) {
  // The host calls for a browser window that was closed meanwhile: no class gets the brush.
  HWND gone = create_browser(host_, 600, 10, 50, 50);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);
  const int created_before = eme_seam::brushes_created();
  const int deleted_before = eme_seam::brushes_deleted();
  // Each round passes a new colour for a window that no longer exists, as a host sending calls
  // after a close would.
  for (int i = 0; i < 2000; ++i) {
    zel_eme_darken_browser(gone, i & 0xFF, (i >> 8) & 0xFF, 3);
    zel_eme_set_fill_color(i & 0xFF, (i >> 8) & 0xFF, 4);
    zel_eme_suppress_parent_erase(gone);
  }
  const int alive = (eme_seam::brushes_created() - created_before) - (eme_seam::brushes_deleted() - deleted_before);
  EXPECT_LE(alive, 64) << "brushes held for class backgrounds that were never set";
}

}  // namespace

namespace {

// Where the compositor's module lacks DwmSetWindowAttribute, cloaking does nothing and every
// call looks for it again.
TEST(EmeCloakWithoutCompositor, DoesNothingAndTriesAgainNextTime) {
  ASSERT_TRUE(eme_seam::install());
  const auto& names = eme_seam::resolved_names();
  // The lookup result is cached across the whole process. If it was already found, this test
  // cannot watch it being missing.
  if (std::find(names.begin(), names.end(), "DwmSetWindowAttribute") != names.end()) {
    GTEST_SKIP() << "this process resolved the function already (run the test alone)";
  }
  eme_seam::set_dwm_missing(true);
  HWND host = create_host();
  ASSERT_EQ(zel_eme_install(host, 1), 0);
  HWND child = create_browser(host, 0, 0, 50, 50);
  // Counts how often the name appears in the lookup list, which means how many times the lookup
  // has been tried.
  const auto lookups = [&names] { return std::count(names.begin(), names.end(), "DwmSetWindowAttribute"); };
  const auto after_install = lookups();
  EXPECT_GE(after_install, 1);
  zel_eme_cloak_child(child);
  zel_eme_uncloak_child(child);
  // The function is missing, so the cloak and the uncloak each tried the lookup once more, adding
  // 2.
  EXPECT_EQ(lookups(), after_install + 2);
  EXPECT_TRUE(eme_seam::cloak_calls().empty());

  eme_seam::set_dwm_missing(false);
  // Once the function exists again, the next cloak finds it and makes its first call.
  zel_eme_cloak_child(child);
  ASSERT_EQ(eme_seam::cloak_calls().size(), 1u) << "found on a later call";
  EXPECT_EQ(eme_seam::cloak_calls()[0].hwnd, child);
  zel_eme_uninstall(host);
  DestroyWindow(host);
}

}  // namespace
