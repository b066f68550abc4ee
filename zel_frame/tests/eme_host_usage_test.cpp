// The library used the way a Java host uses it, on real windows under Wine: exports called
// from a thread that does not own the windows while that thread keeps handling messages, a
// cleanup while another thread is inside an export, other components subclassing the same
// windows after the library, browser windows that go while a requested sync is on its way,
// and more children than one batch list holds.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "host_usage_windows.h"
#include "import_slot.h"
#include "zel_frame.h"

namespace {

using namespace usage_test;

bool placed_at(HWND window, int x, int y, int width, int height) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r.left == x && r.top == y && r.right - r.left == width && r.bottom - r.top == height;
}

// ---- hooking and unhooking from a thread that does not own the windows --------------------

struct HookCycleCase {
  const char* why;
  int cycles;
  bool target_is_child;  // else the host
  void (*hook)(HWND host, HWND child);
  void (*unhook)(HWND host, HWND child);
};

TEST(HookingFromAnotherThread, NoMessageOfASteadyStreamIsLost) {
  const HookCycleCase cases[] = {
      {"registering and removing a browser window", 2000, true,
       [](HWND h, HWND c) { zel_eme_add_child(h, c, 0, 0, 0, 0); }, [](HWND h, HWND c) { zel_eme_remove_child(h, c); }},
      {"installing and uninstalling the embedding on the host", 2000, false,
       [](HWND h, HWND) { zel_eme_install(h, 4); }, [](HWND h, HWND) { zel_eme_uninstall(h); }},
      {"installing and removing the frame", 300, false, [](HWND h, HWND) { zel_install(h, nullptr, 0); },
       [](HWND h, HWND) { zel_uninstall(h); }},
  };
  for (const HookCycleCase& c : cases) {
    Seen host_seen;
    Seen child_seen;
    HWND host = nullptr;
    HWND child = nullptr;
    WindowThread windows([&] {
      host = create_top_level(&host_seen);
      child = create_child_window(host, &child_seen, 10, 10, 100, 100);
    });
    if (c.target_is_child) {
      ASSERT_EQ(zel_eme_install(host, 4), 0);
    }
    Seen& seen = c.target_is_child ? child_seen : host_seen;
    PostedStream stream(c.target_is_child ? child : host, seen);
    for (int i = 0; i < c.cycles; ++i) {
      c.hook(host, child);
      c.unhook(host, child);
    }
    ASSERT_TRUE(stream.finish()) << c.why;
    EXPECT_GT(stream.posted(), 0) << c.why;
    EXPECT_EQ(seen.stream.load(), stream.posted()) << c.why << ": messages went to the default procedure";
    zel_eme_uninstall(host);
    windows.run([&] { DestroyWindow(host); });
  }
}

// ---- exports that do not wait for the windows' thread ----------------------------------------

// The windows of a panel whose thread is busy (the toolkit thread waiting for the host's
// application thread, which calls the library).
struct BusyScene {
  HWND host;          // installed, with `child` registered
  HWND child;
  HWND other;         // a browser window not yet registered
  HWND second_host;   // not installed; has WS_CLIPCHILDREN already
  HWND clipped;       // has WS_CLIPCHILDREN and WS_CLIPSIBLINGS already
};

struct NonWaitingCase {
  const char* why;
  void (*call)(const BusyScene& s);
  bool (*holds_at_once)(const BusyScene& s);  // what the call must have done on return; may be null
};

bool hidden_mark(HWND window) { return GetPropW(window, L"ZelEmeManagedHidden") != nullptr; }

// Runs `call` on a thread of its own; false when it did not return within a generous limit,
// that is, when it waits for the busy thread. A thread that did not return is kept in `stuck`.
bool returns_without_waiting(const NonWaitingCase& c, const BusyScene& scene, std::vector<std::thread>& stuck) {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread caller([c, scene, done] {
    c.call(scene);
    SetEvent(done);
  });
  const bool returned = WaitForSingleObject(done, 15000) == WAIT_OBJECT_0;
  if (returned) {
    caller.join();
    CloseHandle(done);
  } else {
    stuck.push_back(std::move(caller));  // the event stays open for it
  }
  return returned;
}

TEST(BusyWindowThread, ExportsDocumentedAsNonWaitingReturnAtOnce) {
  BusyScene scene{};
  WindowThread windows([&] {
    scene.host = create_top_level(nullptr);
    scene.child = create_child_window(scene.host, nullptr, 0, 0, 50, 50);
    scene.other = create_child_window(scene.host, nullptr, 60, 0, 50, 50);
    scene.second_host = create_top_level(nullptr, 80, 80);
    scene.clipped = create_child_window(scene.host, nullptr, 120, 0, 50, 50);
    SetWindowLongW(scene.clipped, GWL_STYLE, GetWindowLongW(scene.clipped, GWL_STYLE) | WS_CLIPSIBLINGS);
  });
  ASSERT_EQ(zel_eme_install(scene.host, 4), 0);
  ASSERT_EQ(zel_eme_add_child(scene.host, scene.child, 0, 0, 0, 0), 0);

  const NonWaitingCase cases[] = {
      {"zel_init, zel_cleanup, zel_get_install_count", [](const BusyScene&) {
         zel_init();
         zel_cleanup();
         zel_get_install_count();
       }, nullptr},
      {"zel_eme_install of a host with WS_CLIPCHILDREN", [](const BusyScene& s) { zel_eme_install(s.second_host, 4); },
       nullptr},
      {"zel_eme_add_child without a size", [](const BusyScene& s) { zel_eme_add_child(s.host, s.other, 0, 0, 0, 0); },
       [](const BusyScene& s) { return zel_eme_get_child_count(s.host) == 2; }},
      {"zel_eme_get_child_count", [](const BusyScene& s) { zel_eme_get_child_count(s.host); }, nullptr},
      {"zel_eme_set_bounds", [](const BusyScene& s) { zel_eme_set_bounds(s.host, s.child, 5, 5, 40, 40); }, nullptr},
      {"zel_eme_request_sync", [](const BusyScene& s) { zel_eme_request_sync(s.host); }, nullptr},
      {"zel_eme_hide_child", [](const BusyScene& s) { zel_eme_hide_child(s.child); },
       [](const BusyScene& s) { return hidden_mark(s.child); }},
      {"zel_eme_show_child", [](const BusyScene& s) { zel_eme_show_child(s.child); },
       [](const BusyScene& s) { return !hidden_mark(s.child); }},
      {"zel_eme_cloak_child and zel_eme_uncloak_child", [](const BusyScene& s) {
         zel_eme_cloak_child(s.child);
         zel_eme_uncloak_child(s.child);
       }, nullptr},
      {"zel_eme_darken_browser", [](const BusyScene& s) { zel_eme_darken_browser(s.child, 10, 20, 30); }, nullptr},
      {"zel_eme_set_fill_color and zel_eme_get_fill_color", [](const BusyScene&) {
         zel_eme_set_fill_color(30, 30, 30);
         zel_eme_get_fill_color();
       }, nullptr},
      {"zel_eme_suppress_parent_erase of a window with the clip styles",
       [](const BusyScene& s) { zel_eme_suppress_parent_erase(s.clipped); }, nullptr},
      {"zel_eme_set_swing_text_focused and zel_eme_set_was_resized_callback", [](const BusyScene&) {
         zel_eme_set_swing_text_focused(0);
         zel_eme_set_was_resized_callback(nullptr);
       }, nullptr},
      {"zel_eme_uninstall", [](const BusyScene& s) {
         zel_eme_uninstall(s.second_host);
         zel_eme_uninstall(s.host);
       }, nullptr},
  };

  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  windows.hold(release);
  std::vector<std::thread> stuck;
  for (const NonWaitingCase& c : cases) {
    EXPECT_TRUE(returns_without_waiting(c, scene, stuck)) << c.why << ": waited for the busy window thread";
    if (c.holds_at_once != nullptr) {
      EXPECT_TRUE(c.holds_at_once(scene)) << c.why;
    }
  }
  const auto let_go = [&] {
    SetEvent(release);
    for (std::thread& t : stuck) t.join();
    stuck.clear();
    windows.run([] {});  // what the calls left for the window thread has been handled
  };
  let_go();
  EXPECT_TRUE(IsWindowVisible(scene.child)) << "shown, as last asked";

  // Hidden while the thread is busy: hidden once it runs again.
  ResetEvent(release);
  windows.hold(release);
  const NonWaitingCase hide{"zel_eme_hide_child alone", [](const BusyScene& s) { zel_eme_hide_child(s.child); },
                            nullptr};
  EXPECT_TRUE(returns_without_waiting(hide, scene, stuck)) << hide.why;
  let_go();
  EXPECT_FALSE(IsWindowVisible(scene.child)) << "hidden, as last asked";
  CloseHandle(release);
  windows.run([&] { DestroyWindow(scene.host); DestroyWindow(scene.second_host); });
}

// ---- zel_cleanup while another thread holds the library's lock ----------------------------

// zel_eme_remove_child reads the tick count under the library's lock: the seam holds the
// removing thread there until the test lets it go.
using GetTickCount64Fn = ULONGLONG(WINAPI*)();
GetTickCount64Fn real_tick_count = nullptr;
std::atomic<DWORD> held_thread{0};
HANDLE inside_lock = nullptr;
HANDLE let_go = nullptr;

ULONGLONG WINAPI held_tick_count() {
  if (GetCurrentThreadId() == held_thread.load()) {
    SetEvent(inside_lock);
    WaitForSingleObject(let_go, 30000);
  }
  return real_tick_count();
}

TEST(CleanupWhileAnExportRuns, TheLockStaysAndKeepsOtherCallersOut) {
  HMODULE library = GetModuleHandleW(L"zel_frame.dll");
  ASSERT_NE(library, nullptr);
  ASSERT_TRUE(import_slot::route(library, "kernel32.dll", "GetTickCount64", &held_tick_count, real_tick_count));
  inside_lock = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  let_go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE counted = CreateEventW(nullptr, TRUE, FALSE, nullptr);

  Seen seen;
  HWND host = create_top_level(&seen);
  HWND child = create_child_window(host, &seen, 0, 0, 50, 50);
  ASSERT_EQ(zel_eme_install(host, 4), 0);
  ASSERT_EQ(zel_eme_add_child(host, child, 0, 0, 0, 0), 0);

  std::atomic<int32_t> removed{99};
  HANDLE remover_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread remover([&] {
    held_thread = GetCurrentThreadId();
    removed = zel_eme_remove_child(host, child);
    SetEvent(remover_done);
  });
  ASSERT_EQ(WaitForSingleObject(inside_lock, 30000), WAIT_OBJECT_0) << "the removal never read the tick count";

  // The host's "last call" while the removal is still inside the lock.
  zel_cleanup();
  zel_init();
  std::atomic<int32_t> count{-1};
  std::thread counter([&] {
    count = zel_eme_get_child_count(host);
    SetEvent(counted);
  });
  // The count needs the lock, which the removal still holds: it must wait. (Were the lock
  // deleted and made anew, it would answer at once.)
  EXPECT_EQ(WaitForSingleObject(counted, 500), static_cast<DWORD>(WAIT_TIMEOUT))
      << "another caller got into the lock while the removal held it";
  SetEvent(let_go);
  // The removal hides the child, which this thread owns: keep handling its messages.
  while (MsgWaitForMultipleObjects(1, &remover_done, FALSE, 30000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) pump_messages();
  remover.join();
  counter.join();
  CloseHandle(remover_done);
  EXPECT_EQ(removed.load(), 0);
  EXPECT_EQ(count.load(), 0) << "the count came after the removal";

  held_thread = 0;
  zel_eme_uninstall(host);
  DestroyWindow(host);
  CloseHandle(inside_lock);
  CloseHandle(let_go);
  CloseHandle(counted);
}

// ---- another component subclasses the window after the library ---------------------------

// A component that subclasses a window the usual way and counts the probes it passes on.
struct Foreign {
  static WNDPROC& next() {
    static WNDPROC saved = nullptr;
    return saved;
  }
  static std::atomic<int>& probes() {
    static std::atomic<int> n{0};
    return n;
  }
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == probe_message) probes().fetch_add(1);
    return CallWindowProcW(next(), hwnd, message, wparam, lparam);
  }
  static void hook(HWND window) {
    probes() = 0;
    next() = swap_procedure(window, &proc);
  }
  static void unhook(HWND window) { swap_procedure(window, next()); }
};

struct ForeignCase {
  const char* why;
  bool target_is_child;
  void (*hook)(HWND host, HWND child);
  void (*unhook)(HWND host, HWND child);
};

TEST(ForeignSubclass, InstalledAfterTheLibraryKeepsTheWindowWhole) {
  const ForeignCase cases[] = {
      {"browser window removed from its host", true,
       [](HWND h, HWND c) {
         zel_eme_install(h, 4);
         zel_eme_add_child(h, c, 0, 0, 50, 50);
       },
       [](HWND h, HWND c) {
         zel_eme_remove_child(h, c);
         zel_eme_uninstall(h);
       }},
      {"browser window let go by the host's uninstall", true,
       [](HWND h, HWND c) {
         zel_eme_install(h, 4);
         zel_eme_add_child(h, c, 0, 0, 50, 50);
       },
       [](HWND h, HWND) { zel_eme_uninstall(h); }},
      {"host uninstalled", false, [](HWND h, HWND) { zel_eme_install(h, 4); }, [](HWND h, HWND) { zel_eme_uninstall(h); }},
      {"frame removed", false, [](HWND h, HWND) { zel_install(h, nullptr, 0); }, [](HWND h, HWND) { zel_uninstall(h); }},
  };
  for (const ForeignCase& c : cases) {
    Seen host_seen;
    Seen child_seen;
    HWND host = create_top_level(&host_seen);
    HWND child = create_child_window(host, &child_seen, 0, 0, 50, 50);
    const HWND target = c.target_is_child ? child : host;
    Seen& seen = c.target_is_child ? child_seen : host_seen;

    c.hook(host, child);
    Foreign::hook(target);
    c.unhook(host, child);
    SendMessageW(target, probe_message, 0, 0);
    EXPECT_EQ(Foreign::probes().load(), 1) << c.why << ": the later subclass was cut out";
    EXPECT_EQ(seen.probe.load(), 1) << c.why;

    Foreign::unhook(target);
    SendMessageW(target, probe_message, 0, 0);
    EXPECT_EQ(seen.probe.load(), 2) << c.why << ": the window's own procedure was cut off";
    EXPECT_EQ(window_procedure(target), &own_procedure) << c.why << ": the library stayed in the chain";
    pump_messages();
    DestroyWindow(host);
  }
}

TEST(ForeignSubclass, ABrowserWindowRegisteredAgainIsHookedOnce) {
  Seen host_seen;
  Seen child_seen;
  HWND host = create_top_level(&host_seen);
  HWND child = create_child_window(host, &child_seen, 0, 0, 50, 50);
  ASSERT_EQ(zel_eme_install(host, 4), 0);
  ASSERT_EQ(zel_eme_add_child(host, child, 0, 0, 50, 50), 0);
  Foreign::hook(child);
  ASSERT_EQ(zel_eme_remove_child(host, child), 0);
  ASSERT_EQ(zel_eme_add_child(host, child, 0, 0, 50, 50), 0);

  SendMessageW(child, probe_message, 0, 0);
  EXPECT_EQ(Foreign::probes().load(), 1);
  EXPECT_EQ(child_seen.probe.load(), 1) << "the library's procedure runs once per message";
  const int erased = child_seen.erase.load();
  HDC dc = GetDC(child);
  EXPECT_EQ(SendMessageW(child, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
  ReleaseDC(child, dc);
  EXPECT_EQ(child_seen.erase.load(), erased) << "hooked again: the library answers the erase";

  ASSERT_EQ(zel_eme_remove_child(host, child), 0);
  Foreign::unhook(child);
  SendMessageW(child, probe_message, 0, 0);
  EXPECT_EQ(child_seen.probe.load(), 2);
  EXPECT_EQ(window_procedure(child), &own_procedure);
  zel_eme_uninstall(host);
  DestroyWindow(host);
}

// ---- a procedure pointer taken before the library let the window go --------------------------

// A component that subclasses a window with a procedure it read earlier: the library's, read
// before the library let the window go (as the system's dispatcher reads it for a message
// already on its way). Everything it gets goes there.
struct LateSubclass {
  static WNDPROC& next() {
    static WNDPROC saved = nullptr;
    return saved;
  }
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return CallWindowProcW(next(), hwnd, message, wparam, lparam);
  }
};

struct BurstCase {
  const char* why;
  // Lets many other windows go at once, after the window under test was let go.
  void (*burst)(HWND host, HWND panel, std::vector<HWND>& windows);
};

TEST(LetGoWindows, AProcedureReadBeforeTheyWereLetGoStillFindsItsWayAfterABurst) {
  const BurstCase cases[] = {
      {"one browser with many inner windows removed",
       [](HWND host, HWND panel, std::vector<HWND>& windows) {
         HWND browser = create_child_window(panel, nullptr, 0, 0, 100, 100);
         for (int i = 0; i < 80; ++i) windows.push_back(create_child_window(browser, nullptr, 0, 0, 10, 10));
         zel_eme_add_child(host, browser, 0, 0, 0, 0);
         zel_eme_remove_child(host, browser);
       }},
      {"a host with a dozen browsers uninstalled",
       [](HWND host, HWND panel, std::vector<HWND>& windows) {
         for (int b = 0; b < 12; ++b) {
           HWND browser = create_child_window(panel, nullptr, 0, 0, 100, 100);
           for (int i = 0; i < 6; ++i) windows.push_back(create_child_window(browser, nullptr, 0, 0, 10, 10));
           zel_eme_add_child(host, browser, 0, 0, 0, 0);
         }
         zel_eme_uninstall(host);
       }},
  };
  for (const BurstCase& c : cases) {
    Seen host_seen;
    Seen seen;
    HWND host = create_top_level(&host_seen);
    HWND window = create_child_window(host, &seen, 0, 0, 50, 50);
    ASSERT_EQ(zel_eme_install(host, 4), 0);
    ASSERT_EQ(zel_eme_add_child(host, window, 0, 0, 0, 0), 0);
    const WNDPROC read_early = window_procedure(window);
    ASSERT_NE(read_early, &own_procedure);
    ASSERT_EQ(zel_eme_remove_child(host, window), 0);
    ASSERT_EQ(window_procedure(window), &own_procedure);
    LateSubclass::next() = read_early;
    swap_procedure(window, &LateSubclass::proc);

    std::vector<HWND> others;
    c.burst(host, host, others);
    SendMessageW(window, probe_message, 0, 0);
    EXPECT_EQ(seen.probe.load(), 1) << c.why << ": the message went to the default procedure";

    swap_procedure(window, &own_procedure);
    zel_eme_uninstall(host);
    DestroyWindow(host);
    pump_messages();
  }
}

// ---- the browser window that was to receive a requested sync goes -------------------------

struct ReceiverCase {
  const char* why;
  void (*go)(HWND host, HWND receiver);
  bool others_move;
};

TEST(RequestedSync, IsNotLostWhenItsReceiverGoes) {
  const ReceiverCase cases[] = {
      {"receiver removed", [](HWND h, HWND r) { zel_eme_remove_child(h, r); }, true},
      {"receiver destroyed", [](HWND, HWND r) { DestroyWindow(r); }, true},
      {"host uninstalled", [](HWND h, HWND) { zel_eme_uninstall(h); }, false},
  };
  for (const ReceiverCase& c : cases) {
    Seen host_seen;
    Seen receiver_seen;
    Seen other_seen;
    HWND host = create_top_level(&host_seen);
    HWND receiver = create_child_window(host, &receiver_seen, 0, 0, 50, 50);
    HWND other = create_child_window(host, &other_seen, 60, 0, 50, 50);
    ASSERT_EQ(zel_eme_install(host, 4), 0);
    ASSERT_EQ(zel_eme_add_child(host, receiver, 0, 0, 50, 50), 0);
    ASSERT_EQ(zel_eme_add_child(host, other, 60, 0, 50, 50), 0);
    zel_eme_set_bounds(host, other, 200, 100, 80, 60);
    zel_eme_request_sync(host);  // posted to the first child
    c.go(host, receiver);
    pump_messages();

    EXPECT_EQ(placed_at(other, 200, 100, 80, 60), c.others_move) << c.why;
    EXPECT_EQ(receiver_seen.sync.load(), 0) << c.why << ": the browser's procedure saw the private message";
    EXPECT_EQ(other_seen.sync.load(), 0) << c.why;
    if (IsWindow(receiver)) {
      EXPECT_EQ(window_procedure(receiver), &own_procedure) << c.why << ": the library stayed in the chain";
    }
    zel_eme_uninstall(host);
    DestroyWindow(host);
  }
}

// ---- windows shared between hosts ------------------------------------------------------------

bool managed_mark(HWND window) { return GetPropW(window, L"ZelEmeManaged") != nullptr; }

// An outside SetWindowPos that the library keeps away from a registered child.
bool outside_move_blocked(HWND window) {
  RECT before{};
  GetWindowRect(window, &before);
  SetWindowPos(window, nullptr, 3, 4, 33, 44, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT after{};
  GetWindowRect(window, &after);
  return EqualRect(&before, &after) != FALSE;
}

// An outside ShowWindow that the library keeps away from a child the host hid.
bool outside_show_blocked(HWND window) {
  ShowWindow(window, SW_SHOWNOACTIVATE);
  return IsWindowVisible(window) == FALSE;
}

TEST(SharedWindows, ATabMovedToAnotherWindowStaysRegisteredThere) {
  struct Case {
    const char* why;
    bool remove_first;  // removed from the old host before it is added to the new one
  };
  const Case cases[] = {
      {"re-parented, added to the new host, then removed from the old one", false},
      {"removed from the old host, re-parented, then added to the new one", true},
  };
  for (const Case& c : cases) {
    Seen seen;
    HWND old_host = create_top_level(&seen, 20, 20, 500, 400);
    HWND new_host = create_top_level(&seen, 540, 20, 500, 400);
    HWND tab = create_child_window(old_host, &seen, 0, 0, 100, 100);
    ASSERT_EQ(zel_eme_install(old_host, 4), 0);
    ASSERT_EQ(zel_eme_install(new_host, 4), 0);
    ASSERT_EQ(zel_eme_add_child(old_host, tab, 0, 0, 100, 100), 0);
    if (c.remove_first) {
      ASSERT_EQ(zel_eme_remove_child(old_host, tab), 0);
    }
    SetParent(tab, new_host);
    ASSERT_EQ(zel_eme_add_child(new_host, tab, 10, 20, 150, 120), 0);
    if (!c.remove_first) {
      ASSERT_EQ(zel_eme_remove_child(old_host, tab), 0);
    }

    EXPECT_TRUE(IsWindowVisible(tab)) << c.why;
    EXPECT_TRUE(placed_at(tab, 10, 20, 150, 120)) << c.why;
    EXPECT_NE(window_procedure(tab), &own_procedure) << c.why << ": unhooked";
    EXPECT_TRUE(managed_mark(tab)) << c.why;
    EXPECT_TRUE(outside_move_blocked(tab)) << c.why;
    zel_eme_hide_child(tab);
    EXPECT_TRUE(outside_show_blocked(tab)) << c.why;
    EXPECT_EQ(zel_eme_get_child_count(old_host), 0) << c.why;
    EXPECT_EQ(zel_eme_get_child_count(new_host), 1) << c.why;

    ASSERT_EQ(zel_eme_remove_child(new_host, tab), 0);
    EXPECT_EQ(window_procedure(tab), &own_procedure) << c.why << ": the last removal lets it go";
    EXPECT_FALSE(managed_mark(tab)) << c.why;
    zel_eme_uninstall(old_host);
    zel_eme_uninstall(new_host);
    DestroyWindow(old_host);
    DestroyWindow(new_host);
  }
}

TEST(SharedWindows, APanelThatIsAHostKeepsItsBrowsersWhenItLeavesItsOuterHost) {
  struct Case {
    const char* why;
    void (*leave)(HWND outer, HWND panel);
  };
  const Case cases[] = {
      {"removed from the outer host", [](HWND o, HWND p) { zel_eme_remove_child(o, p); }},
      {"the outer host uninstalled", [](HWND o, HWND) { zel_eme_uninstall(o); }},
  };
  for (const Case& c : cases) {
    Seen seen;
    Seen browser_seen;
    HWND outer = create_top_level(&seen, 20, 20, 600, 500);
    HWND panel = create_child_window(outer, &seen, 0, 0, 400, 300);
    HWND browser = create_child_window(panel, &browser_seen, 0, 0, 100, 100);
    HWND hidden = create_child_window(panel, &browser_seen, 120, 0, 100, 100);
    ASSERT_EQ(zel_eme_install(panel, 4), 0);
    ASSERT_EQ(zel_eme_add_child(panel, browser, 0, 0, 100, 100), 0);
    ASSERT_EQ(zel_eme_add_child(panel, hidden, 120, 0, 100, 100), 0);
    zel_eme_hide_child(hidden);
    ASSERT_EQ(zel_eme_install(outer, 4), 0);
    ASSERT_EQ(zel_eme_add_child(outer, panel, 0, 0, 400, 300), 0);
    c.leave(outer, panel);

    EXPECT_NE(window_procedure(browser), &own_procedure) << c.why << ": the panel's browser was unhooked";
    EXPECT_TRUE(outside_show_blocked(hidden)) << c.why << ": the hidden browser showed by its own ShowWindow";
    EXPECT_TRUE(outside_move_blocked(browser)) << c.why;
    zel_eme_set_bounds(panel, browser, 5, 6, 70, 60);
    zel_eme_request_sync(panel);
    pump_messages();
    EXPECT_TRUE(placed_at(browser, 5, 6, 70, 60)) << c.why << ": the panel's requested sync did nothing";
    EXPECT_EQ(browser_seen.sync.load(), 0) << c.why;

    zel_eme_uninstall(panel);
    zel_eme_uninstall(outer);
    EXPECT_EQ(window_procedure(browser), &own_procedure) << c.why;
    DestroyWindow(outer);
  }
}

// ---- a browser window destroyed by its thread's end -----------------------------------------

struct DeadBrowserCase {
  const char* why;
  // Moves the host's children to their targets; the number moved, or -1 when it does not say.
  int32_t (*sync)(HWND host);
};

TEST(BrowserThreadEnded, TheDeadWindowNeverHoldsTheLiveOnesBack) {
  const DeadBrowserCase cases[] = {
      {"zel_eme_sync", [](HWND h) { return zel_eme_sync(h); }},
      {"zel_eme_sync_to", [](HWND h) { return zel_eme_sync_to(h); }},
      {"zel_eme_request_sync, first posted to the dead window", [](HWND h) {
         zel_eme_request_sync(h);
         pump_messages();
         return -1;
       }},
  };
  for (const DeadBrowserCase& c : cases) {
    Seen seen;
    HWND host = create_top_level(&seen);
    ASSERT_EQ(zel_eme_install(host, 4), 0);
    // Registered first, so it is also the first choice for a requested sync.
    HWND dead = create_on_ending_thread(host, &seen, 0, 0, 50, 50,
                                        [host](HWND d) { zel_eme_add_child(host, d, 0, 0, 50, 50); });
    ASSERT_FALSE(IsWindow(dead)) << "the system destroys a thread's windows when it ends";
    HWND alive = create_child_window(host, &seen, 60, 0, 50, 50);
    ASSERT_EQ(zel_eme_add_child(host, alive, 60, 0, 50, 50), 0);

    for (int round = 0; round < 2; ++round) {
      // The host lays out every view it knows, the dead one too.
      zel_eme_set_bounds(host, dead, 0, 0, 40 + round, 40);
      zel_eme_set_bounds(host, alive, 100 + round, 80, 70, 60);
      const int32_t moved = c.sync(host);
      if (moved >= 0) {
        EXPECT_EQ(moved, 1) << c.why << ", round " << round;
      }
      EXPECT_TRUE(placed_at(alive, 100 + round, 80, 70, 60)) << c.why << ", round " << round;
    }
    EXPECT_EQ(zel_eme_get_child_count(host), 2) << c.why << ": the host still removes the dead one";
    EXPECT_EQ(zel_eme_remove_child(host, dead), 0) << c.why;
    zel_eme_uninstall(host);
    DestroyWindow(host);
  }
}

// ---- more children than one batch list holds ----------------------------------------------

TEST(TwoPhaseSync, MovesEveryChangedChild) {
  Seen seen;
  HWND host = create_top_level(&seen, 0, 0, 1200, 900);
  ASSERT_EQ(zel_eme_install(host, 4), 0);
  std::vector<HWND> children;
  for (int i = 0; i < 70; ++i) {
    children.push_back(create_child_window(host, &seen, 0, 0, 10, 10));
    ASSERT_EQ(zel_eme_add_child(host, children.back(), 0, 0, 10, 10), 0);
    zel_eme_set_bounds(host, children.back(), (i % 10) * 60, (i / 10) * 60, 50, 40);
  }
  EXPECT_EQ(zel_eme_sync(host), 70);
  for (int i = 0; i < 70; ++i) EXPECT_TRUE(placed_at(children[i], (i % 10) * 60, (i / 10) * 60, 50, 40)) << i;
  EXPECT_EQ(zel_eme_sync(host), 0) << "nothing left dirty";
  zel_eme_uninstall(host);
  DestroyWindow(host);
}

// A browser that closes while a two-phase sync runs: its window goes between the in-place
// resize and the move, here from the size report of another child.
HWND closes_during_sync = nullptr;
void close_browser_on_report(void* /*child*/) {
  if (closes_during_sync != nullptr) DestroyWindow(closes_during_sync);
  closes_during_sync = nullptr;
}

TEST(TwoPhaseSync, AChildDestroyedBetweenThePhasesDoesNotHoldTheOthersBack) {
  Seen seen;
  HWND host = create_top_level(&seen, 0, 0, 800, 600);
  ASSERT_EQ(zel_eme_install(host, 4), 0);
  HWND children[3];
  for (int i = 0; i < 3; ++i) {
    children[i] = create_child_window(host, &seen, i * 60, 0, 50, 50);
    ASSERT_EQ(zel_eme_add_child(host, children[i], i * 60, 0, 50, 50), 0);
    zel_eme_set_bounds(host, children[i], i * 100, 100, 90, 80);
  }
  closes_during_sync = children[1];
  zel_eme_set_was_resized_callback(&close_browser_on_report);
  EXPECT_EQ(zel_eme_sync(host), 2);
  zel_eme_set_was_resized_callback(nullptr);
  ASSERT_FALSE(IsWindow(children[1]));
  EXPECT_TRUE(placed_at(children[0], 0, 100, 90, 80)) << "resized in place but never moved";
  EXPECT_TRUE(placed_at(children[2], 200, 100, 90, 80)) << "resized in place but never moved";
  zel_eme_uninstall(host);
  DestroyWindow(host);
}

}  // namespace
