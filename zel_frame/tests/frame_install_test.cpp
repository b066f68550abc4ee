// Installation, removal and the exports' bookkeeping on real windows under Wine.
#include <gtest/gtest.h>

#include "test_window.h"

using namespace zel_test;

namespace {

class FrameInstall : public ::testing::Test {
 protected:
  // Records the install count before the window exists. The count is shared by the whole process,
  // so every test compares against this baseline and not against zero.
  void SetUp() override {
    clear_log();
    baseline_ = zel_get_install_count();
    hwnd_ = create_test_window();
    ASSERT_NE(hwnd_, nullptr);
  }
  // Several tests destroy hwnd_ themselves, so the IsWindow check keeps a destroyed handle from
  // being destroyed twice. pump_messages then runs before the next test's SetUp.
  void TearDown() override {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    pump_messages();
  }
  // Window under test. It is created again for each test with the test window's class procedure,
  // whose calls are logged as "class".
  HWND hwnd_ = nullptr;
  // Install count seen at SetUp. Expected counts are written as offsets from it.
  int32_t baseline_ = 0;
};

// Traces the result codes. A null window gives -1, and so does a null window with a null callback.
// A window without a record gives -2. A second install gives -2 even with other arguments, and the
// record keeps the first call's round_corners of 0. The count moves only on success: baseline,
// then +1 after the install, back to baseline after the uninstall, and +1 again after the
// reinstall.
TEST_F(FrameInstall, ResultCodesAndInstallCount) {
  EXPECT_EQ(zel_install(nullptr, nullptr, 0), -1);
  EXPECT_EQ(zel_uninstall(nullptr), -1);
  EXPECT_EQ(zel_uninstall(hwnd_), -2) << "never installed";
  EXPECT_EQ(zel_get_install_count(), baseline_);

  EXPECT_EQ(zel_install(hwnd_, record_event, 0), 0);
  zel::FrameData* first = frame_record(hwnd_);
  EXPECT_EQ(zel_install(hwnd_, nullptr, 1), -2) << "second installation is refused";
  EXPECT_EQ(frame_record(hwnd_), first) << "the first record stays";
  EXPECT_EQ(first->round_corners, 0);
  EXPECT_EQ(zel_get_install_count(), baseline_ + 1) << "counted once";

  EXPECT_EQ(zel_uninstall(hwnd_), 0);
  // A repeated uninstall finds no record. It must return -2 and leave the count at baseline, not
  // at baseline - 1.
  EXPECT_EQ(zel_uninstall(hwnd_), -2);
  EXPECT_EQ(zel_get_install_count(), baseline_);
  // The window stays installed when the test ends. TearDown's DestroyWindow therefore runs the
  // frame's destruction path, which lowers the count.
  EXPECT_EQ(zel_install(hwnd_, record_event, 0), 0) << "a window can be installed again";
  EXPECT_EQ(zel_get_install_count(), baseline_ + 1);
}

// Two windows add two to the count. The three extra uninstalls of an already removed window change
// nothing, so the count ends exactly at the baseline. The second check guards against it ever
// going negative.
TEST_F(FrameInstall, CountNeverDropsBelowZero) {
  HWND other = create_test_window();
  EXPECT_EQ(zel_install(hwnd_, nullptr, 0), 0);
  EXPECT_EQ(zel_install(other, nullptr, 0), 0);
  EXPECT_EQ(zel_get_install_count(), baseline_ + 2);
  EXPECT_EQ(zel_uninstall(hwnd_), 0);
  EXPECT_EQ(zel_uninstall(other), 0);
  // The return codes are ignored here. Only the count afterwards matters.
  for (int i = 0; i < 3; ++i) zel_uninstall(hwnd_);
  EXPECT_EQ(zel_get_install_count(), baseline_);
  EXPECT_GE(zel_get_install_count(), 0);
  // The fixture only destroys hwnd_, so the second window is destroyed here.
  DestroyWindow(other);
}

// Reads the class procedure before the install, so prev_proc can be compared with whatever sat in
// GWLP_WNDPROC. The dpi and frame_thickness come out filled in by the install. taskbar_state
// starts at -1, the same value the record uses for facts not yet taken. The layout, brush and loop
// flags start at zero or null.
TEST_F(FrameInstall, RecordIsTheWindowPropertyWithItsInitialValues) {
  const auto class_wndproc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd_, GWLP_WNDPROC));
  ASSERT_EQ(zel_install(hwnd_, record_event, 1), 0);
  const zel::FrameData* data = frame_record(hwnd_);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->hwnd, hwnd_);
  EXPECT_EQ(data->prev_proc, class_wndproc);
  EXPECT_EQ(data->event_callback, &record_event);
  EXPECT_EQ(data->round_corners, 1);
  EXPECT_EQ(data->frame_thickness, expected_thickness(hwnd_));
  EXPECT_EQ(static_cast<UINT>(data->dpi), GetDpiForWindow(hwnd_));
  EXPECT_EQ(data->taskbar_state, -1);
  EXPECT_EQ(data->caption_test, nullptr);
  EXPECT_EQ(data->layout.caption_height, 0);
  EXPECT_EQ(data->background_brush, nullptr);
  EXPECT_EQ(data->in_size_move, 0);
  EXPECT_EQ(data->detached, 0);
  // The install must have replaced the window procedure. The uninstall below must put the saved
  // one back and remove the record.
  EXPECT_NE(GetWindowLongPtrW(hwnd_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(class_wndproc));

  ASSERT_EQ(zel_uninstall(hwnd_), 0);
  EXPECT_EQ(frame_record(hwnd_), nullptr);
  EXPECT_EQ(GetWindowLongPtrW(hwnd_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(class_wndproc));
}

// Both clip bits are cleared first so the install has to set them. Every other style bit must come
// through unchanged. The uninstall leaves the two bits set rather than restoring the earlier
// style.
TEST_F(FrameInstall, ClipStylesAreAddedAndKept) {
  // Take both bits away so the install has to add them.
  const LONG before = GetWindowLongW(hwnd_, GWL_STYLE) & ~(WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  SetWindowLongW(hwnd_, GWL_STYLE, before);
  ASSERT_EQ(GetWindowLongW(hwnd_, GWL_STYLE) & WS_CLIPCHILDREN, 0);

  ASSERT_EQ(zel_install(hwnd_, nullptr, 0), 0);
  const LONG installed = GetWindowLongW(hwnd_, GWL_STYLE);
  EXPECT_EQ(installed & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  // Masks out the two clip bits. What remains must equal the style from before the install.
  EXPECT_EQ(installed & ~(WS_CLIPSIBLINGS | WS_CLIPCHILDREN), before) << "other bits untouched";

  ASSERT_EQ(zel_uninstall(hwnd_), 0);
  EXPECT_EQ(GetWindowLongW(hwnd_, GWL_STYLE) & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
            WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
}

// Subclasses of our own in front of and behind the frame: messages flow front, frame,
// behind, class; removing in reverse order restores each procedure.
WNDPROC behind_next = nullptr;
// Each subclass forwards to the procedure it replaced. That procedure is kept in a global because
// a window procedure receives no context pointer.
WNDPROC front_next = nullptr;

// Logs under "behind", then passes the message on unchanged.
LRESULT CALLBACK behind_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  log().push_back({"behind", message, wparam, lparam});
  return CallWindowProcW(behind_next, hwnd, message, wparam, lparam);
}

// Logs under "front", then passes the message on unchanged.
LRESULT CALLBACK front_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  log().push_back({"front", message, wparam, lparam});
  return CallWindowProcW(front_next, hwnd, message, wparam, lparam);
}

// Installs proc and returns the procedure it replaced, with the casts SetWindowLongPtrW needs on
// both sides.
WNDPROC swap_proc(HWND hwnd, WNDPROC proc) {
  return reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}

// behind_proc is set before the install, so the frame saves it as prev_proc. front_proc is set
// after the install and sits in front of the frame. A hit test is logged once by front, then the
// frame answers it. A private message passes through all three procedures with wparam 7 and lparam
// 8 intact.
TEST_F(FrameInstall, SubclassChainInFrontAndBehind) {
  behind_next = swap_proc(hwnd_, behind_proc);
  ASSERT_EQ(zel_install(hwnd_, nullptr, 0), 0);
  EXPECT_EQ(frame_record(hwnd_)->prev_proc, &behind_proc);
  const LONG_PTR frame_proc = GetWindowLongPtrW(hwnd_, GWLP_WNDPROC);
  front_next = swap_proc(hwnd_, front_proc);

  clear_log();
  const RECT w = window_rect(hwnd_);
  // window_rect is in screen coordinates. screen_point packs the point as the screen-relative
  // lParam that WM_NCHITTEST expects.
  SendMessageW(hwnd_, WM_NCHITTEST, 0, screen_point(w.left + 500, w.top + 300));
  EXPECT_EQ(entries_of("front").size(), 1u);
  EXPECT_EQ(index_of("behind", WM_NCHITTEST), -1) << "the frame answers hit tests itself";
  EXPECT_EQ(index_of("class", WM_NCHITTEST), -1);

  clear_log();
  SendMessageW(hwnd_, WM_APP + 1, 7, 8);
  ASSERT_EQ(log().size(), 3u);
  EXPECT_EQ(log()[0].who, "front");
  EXPECT_EQ(log()[1].who, "behind");
  EXPECT_EQ(log()[2].who, "class");
  EXPECT_EQ(log()[2].wparam, 7u);
  EXPECT_EQ(log()[2].lparam, 8);

  // Reverse order: the later subclass first.
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(swap_proc(hwnd_, front_next)), reinterpret_cast<LONG_PTR>(&front_proc));
  // Once front_proc is removed, the frame's procedure is on top again. Removing in reverse order
  // means each removal finds its own procedure in GWLP_WNDPROC. The uninstall then writes back
  // behind_proc, the procedure it saved.
  EXPECT_EQ(GetWindowLongPtrW(hwnd_, GWLP_WNDPROC), frame_proc);
  ASSERT_EQ(zel_uninstall(hwnd_), 0);
  EXPECT_EQ(GetWindowLongPtrW(hwnd_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&behind_proc));

  clear_log();
  // With the frame gone, the hit test reaches behind_proc.
  SendMessageW(hwnd_, WM_NCHITTEST, 0, screen_point(w.left + 500, w.top + 300));
  EXPECT_NE(index_of("behind", WM_NCHITTEST), -1) << "no frame any more";
  swap_proc(hwnd_, behind_next);
  // Restoring behind_next unwinds the chain completely, back to the window class's own procedure.
  EXPECT_EQ(GetWindowLongPtrW(hwnd_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&class_proc));
}

TEST_F(FrameInstall, FailedSubclassLeavesNothingBehind) {
  // A window of another process cannot be subclassed: the desktop window belongs to the
  // system's shell process.
  HWND foreign = GetDesktopWindow();
  DWORD owner = 0;
  GetWindowThreadProcessId(foreign, &owner);
  // Makes sure the desktop really belongs to another process, so the expected failure is not
  // passed by accident.
  ASSERT_NE(owner, GetCurrentProcessId());
  // The failed subclass gives -4. It must leave neither the "ZelFrameData" property nor a raised
  // count.
  EXPECT_EQ(zel_install(foreign, record_event, 0), -4);
  EXPECT_EQ(GetPropW(foreign, L"ZelFrameData"), nullptr);
  EXPECT_EQ(zel_get_install_count(), baseline_);
}

TEST_F(FrameInstall, TitleBarLayoutIsCopied) {
  TitleBarLayout layout{};
  layout.caption_height = 40;
  layout.sysmenu_rect = {0, 0, 46, 32};
  layout.minimize_rect = {800, 0, 846, 32};
  layout.maximize_rect = {846, 0, 892, 32};
  layout.close_rect = {892, 0, 938, 32};
  layout.padding = -1;
  // The pointer is only compared as an integer. No hit test is sent in this test.
  layout.caption_test = reinterpret_cast<CaptionTestCallback>(0x1234);

  zel_set_title_bar(hwnd_, &layout);  // no record yet: nothing happens
  ASSERT_EQ(zel_install(hwnd_, nullptr, 0), 0);
  zel_set_title_bar(hwnd_, nullptr);
  zel_set_title_bar(nullptr, &layout);
  const zel::FrameData* data = frame_record(hwnd_);
  // The call before the install, the null layout and the null window all leave the record's zeroed
  // layout as it was.
  EXPECT_EQ(data->layout.caption_height, 0);

  zel_set_title_bar(hwnd_, &layout);
  EXPECT_EQ(data->layout.caption_height, 40);
  EXPECT_EQ(data->layout.sysmenu_rect.right, 46);
  EXPECT_EQ(data->layout.minimize_rect.left, 800);
  EXPECT_EQ(data->layout.maximize_rect.right, 892);
  EXPECT_EQ(data->layout.close_rect.right, 938);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(data->caption_test), 0x1234u);

  // The host's memory is copied, not referenced.
  layout.caption_height = 99;
  EXPECT_EQ(data->layout.caption_height, 40);
}

// Setting a colour before the install is ignored. After it, each call creates a brush and deletes
// the one it replaces. GetObjectType returns 0 for a deleted handle. The uninstall deletes the
// last brush.
TEST_F(FrameInstall, BackgroundBrushIsOwnedByTheRecord) {
  zel_set_background(hwnd_, 0x000000FF);  // no record: ignored
  ASSERT_EQ(zel_install(hwnd_, nullptr, 0), 0);
  zel::FrameData* data = frame_record(hwnd_);
  zel_set_background(hwnd_, 0x000000FF);
  const HBRUSH first = data->background_brush;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_BRUSH));

  zel_set_background(hwnd_, 0x0000FF00);
  const HBRUSH second = data->background_brush;
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(GetObjectType(first), 0u) << "the replaced brush is deleted";
  LOGBRUSH lb{};
  // Reads the brush back to check that its colour is exactly the requested COLORREF.
  ASSERT_NE(GetObjectW(second, sizeof(lb), &lb), 0);
  EXPECT_EQ(lb.lbColor, static_cast<COLORREF>(0x0000FF00));

  ASSERT_EQ(zel_uninstall(hwnd_), 0);
  EXPECT_EQ(GetObjectType(second), 0u) << "uninstall deletes the brush";
}

// With round corners the client area starts at the window's top-left corner. After the uninstall
// the system frame is computed again. The client area is then inset on the left and lies below a
// full caption: with SM_CYCAPTION of 23, c.top must be at least w.top + 23.
TEST_F(FrameInstall, UninstallGivesTheStandardFrameBack) {
  ASSERT_EQ(zel_install(hwnd_, nullptr, 1), 0);
  RECT w = window_rect(hwnd_);
  RECT c = client_screen_rect(hwnd_);
  EXPECT_EQ(c.left, w.left);
  EXPECT_EQ(c.top, w.top);
  ASSERT_EQ(zel_uninstall(hwnd_), 0);
  w = window_rect(hwnd_);
  c = client_screen_rect(hwnd_);
  EXPECT_GT(c.left, w.left) << "the system frame is back";
  EXPECT_GT(c.top, w.top + GetSystemMetrics(SM_CYCAPTION) - 1) << "with its caption";
}

// Any valid window gives a nonzero result whether or not it is installed. A null window gives 0.
TEST_F(FrameInstall, UpdateFrameReportsTheRequest) {
  EXPECT_NE(zel_update_frame(hwnd_), 0) << "needs no record";
  ASSERT_EQ(zel_install(hwnd_, nullptr, 0), 0);
  EXPECT_NE(zel_update_frame(hwnd_), 0);
  EXPECT_EQ(zel_update_frame(nullptr), 0);
}

// Cleanup and init may each be called twice and keep the count. The count goes baseline+1 after
// the first install and baseline+2 after the second. It falls to baseline+1 after the uninstall
// and back to baseline when the installed hwnd_ is destroyed. Install, uninstall and the
// destruction path all still work after a cleanup.
TEST_F(FrameInstall, ExportsKeepWorkingAfterCleanup) {
  HWND other = create_test_window();
  ASSERT_EQ(zel_install(hwnd_, nullptr, 0), 0);
  zel_cleanup();
  zel_cleanup();  // twice is harmless
  EXPECT_EQ(zel_get_install_count(), baseline_ + 1) << "the count survives the lock";
  EXPECT_EQ(zel_install(other, nullptr, 0), 0);
  EXPECT_EQ(zel_get_install_count(), baseline_ + 2);
  zel_cleanup();
  EXPECT_EQ(zel_uninstall(other), 0);
  zel_cleanup();
  // After this, TearDown's IsWindow check skips hwnd_.
  DestroyWindow(hwnd_);  // the teardown updates the count after a cleanup, too
  EXPECT_EQ(zel_get_install_count(), baseline_);
  zel_init();
  zel_init();
  EXPECT_EQ(zel_get_install_count(), baseline_);
  DestroyWindow(other);
}

}  // namespace
