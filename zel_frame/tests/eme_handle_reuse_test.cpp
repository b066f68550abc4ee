// A window handle that Wine hands out again must not carry what the library knew about the
// destroyed window that had it. The normal order when a panel closes: the host uninstalls
// (its browser windows are let go, still marked managed and hidden), and CEF destroys the
// browser windows later. A new browser window that then gets the same handle must be an
// ordinary window to the library until it registers it.
//
// Runs alone (SERIAL): the handle table belongs to the whole Wine server, and the search for
// the reused handle depends on no other program taking handles meanwhile.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "host_usage_windows.h"
#include "zel_frame.h"

namespace {

using namespace usage_test;

uint32_t handle_value(const void* handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }

// The handle value the next allocation of the same table slot gets: Wine keeps a generation
// per slot in the high 16 bits and steps it on every allocation, wrapping from 0xFFFE to 1.
uint32_t next_in_slot(uint32_t value) {
  const uint32_t generation = value >> 16;
  const uint32_t next = generation + 1 >= 0xFFFF ? 1 : generation + 1;
  return (value & 0xFFFF) | (next << 16);
}

// Makes a window with `create` once the freed slot of `wanted` comes round again. Wine keeps
// freed slots on a stack: each empty BeginDeferWindowPos batch takes the top one and gives it
// back. Batches that land in other slots freed after `wanted` are held until the end, so the
// slot of `wanted` comes to the top.
HWND create_with_handle(HWND wanted, const std::function<HWND()>& create) {
  std::vector<HDWP> held;
  HWND made = nullptr;
  for (int i = 0; i < 300000 && made == nullptr; ++i) {
    HDWP batch = BeginDeferWindowPos(1);
    if (batch == nullptr) break;
    const uint32_t value = handle_value(batch);
    if ((value & 0xFFFF) != (handle_value(wanted) & 0xFFFF)) {
      held.push_back(batch);
      continue;
    }
    EndDeferWindowPos(batch);
    if (next_in_slot(value) != handle_value(wanted)) continue;
    HWND window = create();
    if (window == wanted) {
      made = window;
    } else {
      DestroyWindow(window);
    }
  }
  for (HDWP batch : held) EndDeferWindowPos(batch);
  return made;
}

struct ReuseCase {
  const char* why;
  bool reused_as_registered;  // else as a window inside a newly registered browser
};

TEST(HandleReuse, ANewWindowWithAnOldHandleInheritsNothing) {
  const ReuseCase cases[] = {
      {"a newly registered browser window", true},
      {"a window inside a newly registered browser", false},
  };
  for (const ReuseCase& c : cases) {
    Seen seen;
    // A panel with one browser, hidden by the host, then closed in the normal order.
    HWND old_host = create_top_level(&seen, 20, 20, 500, 400);
    HWND old_browser = create_child_window(old_host, &seen, 0, 0, 100, 100);
    ASSERT_EQ(zel_eme_install(old_host, 4), 0);
    ASSERT_EQ(zel_eme_add_child(old_host, old_browser, 0, 0, 100, 100), 0);
    zel_eme_hide_child(old_browser);
    ASSERT_EQ(zel_eme_uninstall(old_host), 0);

    // The new panel exists before the old browser goes, so that its windows take other slots.
    HWND new_host = create_top_level(&seen, 40, 40, 500, 400);
    ASSERT_EQ(zel_eme_install(new_host, 4), 0);
    HWND browser = c.reused_as_registered ? nullptr : create_child_window(new_host, &seen, 0, 0, 200, 200);
    DestroyWindow(old_browser);
    HWND reused = nullptr;
    if (c.reused_as_registered) {
      reused = create_with_handle(old_browser, [&] { return create_child_window(new_host, &seen, 0, 0, 80, 80); });
      browser = reused;
    } else {
      reused = create_with_handle(old_browser, [&] { return create_child_window(browser, &seen, 0, 0, 80, 80); });
    }
    ASSERT_NE(reused, nullptr) << c.why << ": Wine gave the handle to no new window";
    ASSERT_EQ(zel_eme_add_child(new_host, browser, 10, 10, 200, 200), 0);

    ShowWindow(reused, SW_HIDE);
    ShowWindow(reused, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(IsWindowVisible(reused)) << c.why << ": its own show was stripped (taken for hidden)";
    if (!c.reused_as_registered) {
      SetWindowPos(reused, nullptr, 5, 6, 30, 40, SWP_NOZORDER | SWP_NOACTIVATE);
      RECT r{};
      GetWindowRect(reused, &r);
      EXPECT_EQ(r.right - r.left, 30) << c.why << ": its resize was stripped (taken for a registered child)";
    }
    zel_eme_uninstall(new_host);
    DestroyWindow(new_host);
    DestroyWindow(old_host);
    pump_messages();
  }
}

// A browser that closed before its registration is refused, and nothing of it is kept: a new
// browser window that gets its handle registers like any other.
TEST(HandleReuse, ABrowserClosedBeforeItsRegistrationLeavesNothingForTheNextOne) {
  Seen seen;
  HWND host = create_top_level(&seen, 20, 20, 500, 400);
  ASSERT_EQ(zel_eme_install(host, 4), 0);
  HWND closed = create_child_window(host, &seen, 0, 0, 100, 100);
  DestroyWindow(closed);
  ASSERT_EQ(zel_eme_add_child(host, closed, 0, 0, 100, 100), -4);

  HWND reused = create_with_handle(closed, [&] { return create_child_window(host, &seen, 0, 0, 80, 80); });
  ASSERT_NE(reused, nullptr) << "Wine gave the handle to no new window";
  ASSERT_EQ(zel_eme_add_child(host, reused, 10, 10, 200, 200), 0);
  EXPECT_NE(window_procedure(reused), &own_procedure) << "not subclassed: taken for registered already";
  EXPECT_EQ(zel_eme_get_child_count(host), 1);

  zel_eme_uninstall(host);
  DestroyWindow(host);
  pump_messages();
}

// A browser window whose thread ended went without any message to the library. A new browser
// window that then gets its handle must be hooked like any other when it is registered.
TEST(HandleReuse, ABrowserWindowGoneWithItsThreadIsNotTakenForTheNewOne) {
  Seen seen;
  HWND old_host = create_top_level(&seen, 20, 20, 500, 400);
  ASSERT_EQ(zel_eme_install(old_host, 4), 0);
  // The new panel exists before the browser goes, so that its windows take other slots.
  HWND new_host = create_top_level(&seen, 40, 40, 500, 400);
  ASSERT_EQ(zel_eme_install(new_host, 4), 0);
  HWND gone = create_on_ending_thread(old_host, &seen, 0, 0, 100, 100,
                                      [old_host](HWND d) { zel_eme_add_child(old_host, d, 0, 0, 100, 100); });
  ASSERT_FALSE(IsWindow(gone));

  HWND reused = create_with_handle(gone, [&] { return create_child_window(new_host, &seen, 0, 0, 80, 80); });
  ASSERT_NE(reused, nullptr) << "Wine gave the handle to no new window";
  ASSERT_EQ(zel_eme_add_child(new_host, reused, 10, 10, 200, 200), 0);
  EXPECT_NE(window_procedure(reused), &own_procedure) << "not subclassed: taken for the dead window";
  const int erased = seen.erase.load();
  HDC dc = GetDC(reused);
  EXPECT_EQ(SendMessageW(reused, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
  ReleaseDC(reused, dc);
  EXPECT_EQ(seen.erase.load(), erased) << "the library answers its erase";

  zel_eme_uninstall(new_host);
  zel_eme_uninstall(old_host);
  DestroyWindow(new_host);
  DestroyWindow(old_host);
  pump_messages();
}

}  // namespace
