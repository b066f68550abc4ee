// The window menu on a real window under Wine. The menu is modal: a timer that fires inside
// the menu's own message loop reads the item states and then dismisses or chooses. None of
// that needs the foreground (the timer, the posted key and EndMenu all belong to the
// thread), so every menu opens with the foreground held by another thread, as a test
// program on a CI runner is not the foreground process.
#include <gtest/gtest.h>

#include "foreground_elsewhere.h"
#include "test_window.h"

using namespace zel_test;

namespace {

struct MenuSnapshot {
  bool seen = false;
  UINT restore = 0, move = 0, size = 0, minimize = 0, maximize = 0, close = 0;
  UINT default_command = 0;
};

HWND menu_owner = nullptr;
MenuSnapshot snapshot;
MenuSnapshot at_init_menu;
enum class Then { cancel, choose_close } then_do = Then::cancel;

UINT state_of(HMENU menu, UINT command) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STATE;
  if (!GetMenuItemInfoW(menu, command, FALSE, &info)) return 0xFFFFFFFF;
  return info.fState & (MFS_GRAYED | MFS_DISABLED | MFS_DEFAULT);
}

MenuSnapshot read_menu(HMENU menu) {
  MenuSnapshot s;
  s.seen = true;
  s.restore = state_of(menu, SC_RESTORE);
  s.move = state_of(menu, SC_MOVE);
  s.size = state_of(menu, SC_SIZE);
  s.minimize = state_of(menu, SC_MINIMIZE);
  s.maximize = state_of(menu, SC_MAXIMIZE);
  s.close = state_of(menu, SC_CLOSE);
  s.default_command = GetMenuDefaultItem(menu, FALSE, 0);
  return s;
}

// Behind the frame: sees WM_INITMENU when the menu starts. Wine re-derives the states of a
// system menu right after that message (with grayed = 1), so the frame's own states are
// read here; Windows keeps them.
WNDPROC behind_next = nullptr;
LRESULT CALLBACK behind_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITMENU && reinterpret_cast<HMENU>(wparam) == GetSystemMenu(hwnd, FALSE)) {
    at_init_menu = read_menu(reinterpret_cast<HMENU>(wparam));
  }
  return CallWindowProcW(behind_next, hwnd, message, wparam, lparam);
}

void CALLBACK read_menu_then_leave(HWND /*hwnd*/, UINT /*msg*/, UINT_PTR id, DWORD /*time*/) {
  KillTimer(nullptr, id);
  snapshot = read_menu(GetSystemMenu(menu_owner, FALSE));
  if (then_do == Then::cancel) {
    EndMenu();
  } else {
    // The menu's own loop reads the thread's keyboard messages: the mnemonic of "&Close".
    PostMessageW(menu_owner, WM_CHAR, 'c', 0);
  }
}

// Opens the menu with a right-button release and waits for it to be read and dismissed,
// with the foreground held elsewhere meanwhile.
void right_click(HWND hwnd, WPARAM hit, Then then) {
  menu_owner = hwnd;
  snapshot = MenuSnapshot{};
  at_init_menu = MenuSnapshot{};
  then_do = then;
  ForegroundElsewhere foreground_elsewhere;
  ASSERT_TRUE(ForegroundElsewhere::calling_thread_in_background());
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, read_menu_then_leave);
  const RECT w = window_rect(hwnd);
  SendMessageW(hwnd, WM_NCRBUTTONUP, hit, MAKELPARAM(w.left + 300, w.top + 15));
  if (!snapshot.seen) KillTimer(nullptr, timer);  // no menu came up
}

constexpr UINT grayed = MFS_GRAYED;  // 3: disabled and drawn disabled
constexpr UINT enabled = 0;

class WindowMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_log();
    hwnd_ = create_test_window(WS_OVERLAPPEDWINDOW);
    ASSERT_NE(hwnd_, nullptr);
    behind_next = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&behind_proc)));
    ASSERT_EQ(zel_install(hwnd_, record_event, 0), 0);
  }
  void TearDown() override {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    pump_messages();
  }
  HWND hwnd_ = nullptr;
};

TEST_F(WindowMenu, MaximizedWindowItemStates) {
  ShowWindow(hwnd_, SW_MAXIMIZE);
  pump_messages();
  ASSERT_TRUE(IsZoomed(hwnd_));
  clear_log();
  right_click(hwnd_, HTCAPTION, Then::cancel);
  ASSERT_TRUE(snapshot.seen) << "the menu opened";
  ASSERT_TRUE(at_init_menu.seen);
  const MenuSnapshot& s = at_init_menu;
  EXPECT_EQ(s.restore, enabled);
  EXPECT_EQ(s.move, grayed);
  EXPECT_EQ(s.size, grayed);
  EXPECT_EQ(s.minimize, enabled);
  EXPECT_EQ(s.maximize, grayed);
  EXPECT_EQ(s.close & ~static_cast<UINT>(MFS_DEFAULT), enabled);
  EXPECT_EQ(s.default_command, static_cast<UINT>(SC_CLOSE));

  EXPECT_GE(index_of("class", WM_NCRBUTTONUP), 0) << "passed on after the menu";
  pump_messages();
  EXPECT_EQ(index_of("class", WM_SYSCOMMAND), -1) << "a cancelled menu posts nothing";
}

TEST_F(WindowMenu, RestoredWindowWithoutBoxes) {
  SetWindowLongW(hwnd_, GWL_STYLE, GetWindowLongW(hwnd_, GWL_STYLE) & ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  right_click(hwnd_, HTSYSMENU, Then::cancel);
  ASSERT_TRUE(snapshot.seen) << "the system-menu area opens it too";
  ASSERT_TRUE(at_init_menu.seen);
  const MenuSnapshot& s = at_init_menu;
  EXPECT_EQ(s.restore, grayed);
  EXPECT_EQ(s.move, enabled);
  EXPECT_EQ(s.size, enabled);
  EXPECT_EQ(s.minimize, grayed);
  EXPECT_EQ(s.maximize, grayed);
  EXPECT_EQ(s.close & ~static_cast<UINT>(MFS_DEFAULT), enabled);
}

TEST_F(WindowMenu, ChosenCommandIsPostedAsSystemCommand) {
  clear_log();
  right_click(hwnd_, HTCAPTION, Then::choose_close);
  ASSERT_TRUE(snapshot.seen);
  EXPECT_EQ(index_of("class", WM_SYSCOMMAND), -1) << "posted, not sent";
  pump_messages();
  const int i = index_of("class", WM_SYSCOMMAND);
  ASSERT_GE(i, 0);
  EXPECT_EQ(log()[i].wparam, static_cast<WPARAM>(SC_CLOSE));
  EXPECT_EQ(log()[i].lparam, 0);
}

TEST_F(WindowMenu, OtherAreasOpenNoMenu) {
  for (const WPARAM hit : {WPARAM{HTCLIENT}, WPARAM{HTCLOSE}, WPARAM{HTTOP}}) {
    clear_log();
    right_click(hwnd_, hit, Then::cancel);
    EXPECT_FALSE(snapshot.seen) << hit;
    EXPECT_GE(index_of("class", WM_NCRBUTTONUP), 0) << hit;
  }
}

}  // namespace
