// Child geometry on real windows under Wine: syncs that really move the windows (read back
// with GetWindowRect), the four-child limit of the host's own size/move loop, the filter that
// keeps everyone else from moving a registered child, the posted sync, position handlers
// that call back into the library during a commit, and a posted sync racing the host's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "eme_test_windows.h"

namespace {

using namespace zel_test;

class Geometry : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_log();
    clear_child_log();
    host = create_test_window();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(zel_eme_install(host, 4), 0);
  }
  void TearDown() override {
    zel_eme_uninstall(host);
    DestroyWindow(host);
    pump_messages();
  }
  // Registered children at (i * 110, 0), 100 x 100.
  std::vector<HWND> add_children(int n) {
    std::vector<HWND> out;
    for (int i = 0; i < n; ++i) {
      out.push_back(create_child(host, 0, 0, 10, 10));
      EXPECT_EQ(zel_eme_add_child(host, out.back(), i * 110, 0, 100, 100), 0);
    }
    return out;
  }
  const zel::EmeChild& entry(HWND child) {
    zel::EmeData* data = eme_record(host);
    for (int32_t i = 0; i < data->count; ++i) {
      if (data->children[i].hwnd == child) return data->children[i];
    }
    static zel::EmeChild none{};
    return none;
  }
  HWND host = nullptr;
};

TEST_F(Geometry, SyncsMoveTheWindowsToTheirTargets) {
  struct Case {
    const char* why;
    std::function<int32_t(HWND)> sync;
  };
  const Case cases[] = {
      {"two-phase sync", [](HWND h) { return zel_eme_sync(h); }},
      {"batched sync", [](HWND h) { return zel_eme_sync_to(h); }},
  };
  int round = 0;
  for (const Case& c : cases) {
    const std::vector<HWND> children = add_children(3);
    ++round;
    for (int i = 0; i < 3; ++i) zel_eme_set_bounds(host, children[i], 5 + i * 200, 10 * round, 150 + i, 120 + i);
    EXPECT_EQ(c.sync(host), 3) << c.why;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(placed_at(children[i], 5 + i * 200, 10 * round, 150 + i, 120 + i)) << c.why << " child " << i;
      EXPECT_EQ(entry(children[i]).dirty, 0) << c.why;
      EXPECT_EQ(entry(children[i]).applied_width, 150 + i) << c.why;
    }
    // The clip of the two-phase sync is gone again.
    EXPECT_EQ(GetWindowRgn(children[0], CreateRectRgn(0, 0, 0, 0)), ERROR) << c.why;
    EXPECT_EQ(c.sync(host), 0) << c.why;
    for (HWND child : children) zel_eme_remove_child(host, child);
  }
}

// A browser window with a region of its own (rounded corners) keeps it through a two-phase
// sync, whose clip replaces the region for a moment; one the window sets itself while it is
// resized is the one it keeps.
WNDPROC behind_reshaping = nullptr;

// Two regions cover the same pixels (the window server may store a region in other rectangles).
bool same_area(HRGN a, HRGN b) {
  HRGN difference = CreateRectRgn(0, 0, 0, 0);
  const bool same = CombineRgn(difference, a, b, RGN_XOR) == NULLREGION;
  DeleteObject(difference);
  return same;
}
LRESULT CALLBACK reshape_on_size(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) {
    SetWindowRgn(hwnd, CreateEllipticRgn(0, 0, LOWORD(lparam), HIWORD(lparam)), FALSE);
  }
  return CallWindowProcW(behind_reshaping, hwnd, message, wparam, lparam);
}

TEST_F(Geometry, TwoPhaseSyncKeepsTheChildsOwnRegion) {
  enum class Own { none, rounded, reshaped_on_size };
  const struct {
    const char* why;
    Own own;
  } cases[] = {
      {"no region of its own", Own::none},
      {"rounded corners", Own::rounded},
      {"a region the window sets for each new size", Own::reshaped_on_size},
  };
  int round = 0;
  for (const auto& c : cases) {
    ++round;
    HWND child = create_child(host, 0, 0, 100, 100);
    if (c.own == Own::rounded) SetWindowRgn(child, CreateRoundRectRgn(0, 0, 101, 101, 20, 20), FALSE);
    if (c.own == Own::reshaped_on_size) behind_reshaping = subclass(child, &reshape_on_size);
    ASSERT_EQ(zel_eme_add_child(host, child, 0, 0, 100, 100), 0);
    zel_eme_set_bounds(host, child, 10 * round, 20, 160, 140);
    ASSERT_EQ(zel_eme_sync(host), 1) << c.why;
    ASSERT_TRUE(placed_at(child, 10 * round, 20, 160, 140)) << c.why;

    HRGN now = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(child, now);
    HRGN expected = nullptr;
    if (c.own == Own::rounded) expected = CreateRoundRectRgn(0, 0, 101, 101, 20, 20);
    if (c.own == Own::reshaped_on_size) expected = CreateEllipticRgn(0, 0, 160, 140);
    if (expected == nullptr) {
      EXPECT_EQ(kind, ERROR) << c.why << ": left with a region";
    } else {
      ASSERT_NE(kind, ERROR) << c.why << ": the window's own region is gone";
      EXPECT_TRUE(same_area(now, expected)) << c.why << ": not the window's own region";
      DeleteObject(expected);
    }
    DeleteObject(now);
    zel_eme_remove_child(host, child);
    DestroyWindow(child);
  }
}

TEST_F(Geometry, SetBoundsMarksDirtyOnlyOnChange) {
  const std::vector<HWND> children = add_children(1);
  const HWND stranger = create_child(host, 0, 0, 10, 10);
  zel_eme_set_bounds(host, children[0], 0, 0, 100, 100);  // the registered bounds
  EXPECT_EQ(entry(children[0]).dirty, 0);
  zel_eme_set_bounds(host, children[0], 1, 2, 3, 4);
  zel_eme_set_bounds(host, children[0], 1, 2, 3, 4);
  EXPECT_EQ(entry(children[0]).dirty, 1);
  zel_eme_set_bounds(host, stranger, 9, 9, 9, 9);
  EXPECT_EQ(zel_eme_get_child_count(host), 1);
  EXPECT_TRUE(placed_at(children[0], 0, 0, 100, 100));  // nothing moves before a sync
}

TEST_F(Geometry, HostSizeMoveLoopMovesFourLargestThenTheRest) {
  const std::vector<HWND> children = add_children(6);
  for (int i = 0; i < 6; ++i) zel_eme_set_bounds(host, children[i], i * 110, 0, 105 + 10 * i, 100);
  SendMessageW(host, WM_ENTERSIZEMOVE, 0, 0);
  EXPECT_EQ(zel_eme_sync(host), 4);
  for (int i = 2; i < 6; ++i) EXPECT_TRUE(placed_at(children[i], i * 110, 0, 105 + 10 * i, 100)) << i;
  EXPECT_TRUE(placed_at(children[0], 0, 0, 100, 100));
  EXPECT_EQ(zel_eme_sync(host), 2);
  EXPECT_TRUE(placed_at(children[0], 0, 0, 105, 100));
  EXPECT_TRUE(placed_at(children[1], 110, 0, 115, 100));
  SendMessageW(host, WM_EXITSIZEMOVE, 0, 0);
}

TEST_F(Geometry, OutsideMovesOfRegisteredChildrenAreBlocked) {
  const HWND child = create_child(host, 0, 0, 10, 10);
  const HWND inner = create_child(child, 0, 0, 10, 10);
  ASSERT_EQ(zel_eme_add_child(host, child, 20, 30, 200, 100), 0);
  SetWindowPos(child, nullptr, 400, 300, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE);
  MoveWindow(child, 1, 1, 2, 2, TRUE);
  EXPECT_TRUE(placed_at(child, 20, 30, 200, 100));
  // The windows inside a registered child are not restricted.
  SetWindowPos(inner, nullptr, 5, 6, 30, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(placed_at(inner, 5, 6, 30, 40));
  // Other effects of the request remain: it is hidden.
  SetWindowPos(child, nullptr, 1, 1, 1, 1, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_TRUE(placed_at(child, 20, 30, 200, 100));
  // Once removed it is an ordinary window again.
  ASSERT_EQ(zel_eme_remove_child(host, child), 0);
  SetWindowPos(child, nullptr, 7, 8, 9, 10, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(placed_at(child, 7, 8, 9, 10));
}

TEST_F(Geometry, RequestedSyncRunsOnTheChildrensThread) {
  zel_eme_request_sync(host);  // empty table: nothing is posted
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, zel::EME_SYNC_MESSAGE, zel::EME_SYNC_MESSAGE, PM_NOREMOVE));

  const std::vector<HWND> children = add_children(2);
  zel_eme_set_bounds(host, children[1], 300, 40, 90, 80);
  zel_eme_request_sync(host);
  EXPECT_TRUE(placed_at(children[1], 110, 0, 100, 100));  // not yet: it was posted
  pump_messages();
  EXPECT_TRUE(placed_at(children[1], 300, 40, 90, 80));
  // The message stops at the library: the browser never sees it.
  EXPECT_EQ(child_saw(children[0], zel::EME_SYNC_MESSAGE), 0);
}

TEST_F(Geometry, RequestedSyncIsNotLostToADeadOrUnhookedFirstChild) {
  struct Case {
    const char* why;
    std::function<void(HWND host)> first;
  };
  const Case cases[] = {
      {"first child destroyed",
       [](HWND h) {
         const HWND dead = create_child(h, 0, 0, 10, 10);
         zel_eme_add_child(h, dead, 0, 0, 10, 10);
         DestroyWindow(dead);
       }},
      {"first entry null", [](HWND h) { zel_eme_add_child(h, nullptr, 0, 0, 0, 0); }},
  };
  for (const Case& c : cases) {
    HWND h = create_test_window();
    ASSERT_EQ(zel_eme_install(h, 4), 0);
    c.first(h);
    const HWND live = create_child(h, 0, 0, 10, 10);
    ASSERT_EQ(zel_eme_add_child(h, live, 0, 0, 50, 50), 0);
    zel_eme_set_bounds(h, live, 60, 70, 80, 90);
    zel_eme_request_sync(h);
    pump_messages();
    EXPECT_TRUE(placed_at(live, 60, 70, 80, 90)) << c.why;
    zel_eme_uninstall(h);
    DestroyWindow(h);
  }
}

TEST_F(Geometry, DestroyedChildIsLeftOutOfTheBatchAndStaysDirty) {
  const std::vector<HWND> children = add_children(3);
  for (int i = 0; i < 3; ++i) zel_eme_set_bounds(host, children[i], i * 120, 50, 90, 90);
  DestroyWindow(children[1]);
  int y = 50;
  for (auto sync : {&zel_eme_sync_to, &zel_eme_sync}) {
    EXPECT_EQ(sync(host), 2);
    EXPECT_TRUE(placed_at(children[0], 0, y, 90, 90));
    EXPECT_TRUE(placed_at(children[2], 240, y, 90, 90));
    EXPECT_EQ(entry(children[1]).dirty, 1);
    EXPECT_EQ(entry(children[1]).applied_width, 100);
    y += 10;
    for (int i : {0, 2}) zel_eme_set_bounds(host, children[i], i * 120, y, 90, 90);
  }
}

// ---- position handlers that call back into the library ----------------------------------

// A subclass of the first child that runs `action` once, inside the library's commit, when the
// child reports its new position (where a resize report would call back into the library).
struct Reentry {
  static std::function<void()>& action() {
    static std::function<void()> a;
    return a;
  }
  static WNDPROC& saved() {
    static WNDPROC s = nullptr;
    return s;
  }
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_WINDOWPOSCHANGED && action()) {
      std::function<void()> once = std::move(action());
      action() = nullptr;
      once();
    }
    return CallWindowProcW(saved(), hwnd, message, wparam, lparam);
  }
  static void install(HWND child, std::function<void()> a) {
    action() = std::move(a);
    saved() = subclass(child, &proc);
  }
};

TEST_F(Geometry, CommitCallbackRemovesAnotherChild) {
  for (auto sync : {&zel_eme_sync_to, &zel_eme_sync}) {
    HWND h = create_test_window();
    ASSERT_EQ(zel_eme_install(h, 3), 0);
    HWND c[3];
    for (int i = 0; i < 3; ++i) {
      c[i] = create_child(h, 0, 0, 10, 10);
      zel_eme_add_child(h, c[i], 0, 0, 10, 10);
      zel_eme_set_bounds(h, c[i], i * 100, 0, 80, 80);
    }
    Reentry::install(c[0], [&] { zel_eme_remove_child(h, c[1]); });
    sync(h);
    zel::EmeData* data = eme_record(h);
    ASSERT_EQ(data->count, 2);
    EXPECT_EQ(data->children[1].hwnd, c[2]);  // the last entry moved into the freed slot
    EXPECT_EQ(data->children[1].dirty, 0);
    EXPECT_EQ(data->children[1].applied_x, 200);
    EXPECT_TRUE(placed_at(c[2], 200, 0, 80, 80));
    zel_eme_uninstall(h);
    DestroyWindow(h);
  }
}

TEST_F(Geometry, CommitCallbackGrowsTheTable) {
  for (auto sync : {&zel_eme_sync_to, &zel_eme_sync}) {
    HWND h = create_test_window();
    ASSERT_EQ(zel_eme_install(h, 2), 0);
    HWND c[2];
    for (int i = 0; i < 2; ++i) {
      c[i] = create_child(h, 0, 0, 10, 10);
      zel_eme_add_child(h, c[i], 0, 0, 10, 10);
      zel_eme_set_bounds(h, c[i], i * 100, 5, 80, 80);
    }
    const zel::EmeChild* before = eme_record(h)->children;
    Reentry::install(c[0], [&] {
      for (int i = 0; i < 40; ++i) zel_eme_add_child(h, create_child(h, 0, 0, 5, 5), 0, 0, 0, 0);
    });
    EXPECT_EQ(sync(h), 2);
    zel::EmeData* data = eme_record(h);
    EXPECT_EQ(data->count, 42);
    EXPECT_NE(data->children, before);  // the table really moved
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(data->children[i].dirty, 0) << i;
      EXPECT_EQ(data->children[i].applied_x, i * 100) << i;
      EXPECT_TRUE(placed_at(c[i], i * 100, 5, 80, 80)) << i;
    }
    zel_eme_uninstall(h);
    DestroyWindow(h);
  }
}

TEST_F(Geometry, CommitCallbackUninstallsTheHost) {
  for (auto sync : {&zel_eme_sync_to, &zel_eme_sync}) {
    HWND h = create_test_window();
    ASSERT_EQ(zel_eme_install(h, 4), 0);
    HWND c[2];
    for (int i = 0; i < 2; ++i) {
      c[i] = create_child(h, 0, 0, 10, 10);
      zel_eme_add_child(h, c[i], 0, 0, 10, 10);
      zel_eme_set_bounds(h, c[i], i * 100, 5, 80, 80);
    }
    Reentry::install(c[0], [&] { EXPECT_EQ(zel_eme_uninstall(h), 0); });
    sync(h);
    EXPECT_EQ(eme_record(h), nullptr);
    EXPECT_EQ(zel_eme_get_child_count(h), 0);
    EXPECT_EQ(GetWindowRgn(c[1], CreateRectRgn(0, 0, 0, 0)), ERROR);  // no clip left behind
    DestroyWindow(h);
  }
}

TEST_F(Geometry, NestedSyncInsideACommitDoesNotBlockTheOuterBatch) {
  // A second host whose sync runs inside the first host's commit and ends before it.
  const HWND other = create_test_window(WS_OVERLAPPEDWINDOW, 200, 200, 400, 300);
  ASSERT_EQ(zel_eme_install(other, 4), 0);
  const HWND other_child = create_child(other, 0, 0, 10, 10);
  ASSERT_EQ(zel_eme_add_child(other, other_child, 0, 0, 50, 50), 0);

  const std::vector<HWND> children = add_children(2);
  zel_eme_set_bounds(host, children[0], 0, 200, 100, 100);
  zel_eme_set_bounds(host, children[1], 110, 200, 100, 100);
  Reentry::install(children[0], [&] {
    zel_eme_set_bounds(other, other_child, 20, 30, 60, 60);
    EXPECT_EQ(zel_eme_sync_to(other), 1);
  });
  EXPECT_EQ(zel_eme_sync_to(host), 2);
  EXPECT_TRUE(placed_at(other_child, 20, 30, 60, 60));
  // The nested sync ended inside the outer batch; the outer one's later move still happened.
  EXPECT_TRUE(placed_at(children[0], 0, 200, 100, 100));
  EXPECT_TRUE(placed_at(children[1], 110, 200, 100, 100));
  // And the filter is back in force afterwards.
  SetWindowPos(children[1], nullptr, 0, 0, 1, 1, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(placed_at(children[1], 110, 200, 100, 100));
  zel_eme_uninstall(other);
  DestroyWindow(other);
}

// The real road: the resize report of a moved child calls back into the library.
struct Report {
  static std::function<void(HWND)>& action() {
    static std::function<void(HWND)> a;
    return a;
  }
  static void callback(void* child) {
    if (!action()) return;
    std::function<void(HWND)> once = std::move(action());
    action() = nullptr;
    once(static_cast<HWND>(child));
  }
};

TEST_F(Geometry, ResizeReportCallingBackIntoTheLibraryDuringSyncs) {
  struct Case {
    const char* why;
    std::function<void(HWND host, HWND* c)> action;
    int32_t count_after;
  };
  const Case cases[] = {
      {"removes a child", [](HWND h, HWND* c) { zel_eme_remove_child(h, c[1]); }, 2},
      {"adds forty children",
       [](HWND h, HWND* /*c*/) {
         for (int i = 0; i < 40; ++i) zel_eme_add_child(h, create_child(h, 0, 0, 5, 5), 0, 0, 0, 0);
       },
       43},
      {"syncs again", [](HWND h, HWND* /*c*/) { zel_eme_sync(h); }, 3},
      {"uninstalls the host", [](HWND h, HWND* /*c*/) { zel_eme_uninstall(h); }, 0},
  };
  zel_eme_set_was_resized_callback(&Report::callback);
  for (auto sync : {&zel_eme_sync_to, &zel_eme_sync}) {
    for (const Case& c : cases) {
      HWND h = create_test_window();
      ASSERT_EQ(zel_eme_install(h, 3), 0);
      HWND children[3];
      for (int i = 0; i < 3; ++i) {
        children[i] = create_child(h, 0, 0, 10, 10);
        zel_eme_add_child(h, children[i], 0, 0, 10, 10);
        zel_eme_set_bounds(h, children[i], i * 100, 7, 80, 80);
      }
      Report::action() = [&](HWND) { c.action(h, children); };
      sync(h);
      EXPECT_EQ(zel_eme_get_child_count(h), c.count_after) << c.why;
      if (zel::EmeData* data = eme_record(h); data != nullptr) {
        for (int i = 0; i < 3; ++i) {
          if (i == 1 && c.count_after == 2) continue;
          EXPECT_TRUE(placed_at(children[i], i * 100, 7, 80, 80)) << c.why << " child " << i;
        }
        for (int32_t i = 0; i < data->count && i < 3; ++i) {
          EXPECT_EQ(data->children[i].dirty, 0) << c.why << " entry " << i;
        }
      }
      Report::action() = nullptr;
      zel_eme_uninstall(h);
      DestroyWindow(h);
    }
  }
  zel_eme_set_was_resized_callback(nullptr);
}

// ---- a posted sync racing the host's thread -----------------------------------------------

TEST(GeometryRace, PostedSyncsRaceAdditionsRemovalsAndReinstalls) {
  // The windows live on their own thread, which runs the posted syncs; this thread plays the
  // host's Java code and changes the table meanwhile.
  constexpr int children_count = 24;
  std::atomic<HWND> host{nullptr};
  std::vector<HWND> children(children_count);
  std::atomic<bool> ready{false};
  DWORD window_thread_id = 0;
  std::thread windows([&] {
    window_thread_id = GetCurrentThreadId();
    HWND h = create_test_window();
    for (int i = 0; i < children_count; ++i) children[i] = create_child(h, 0, 0, 10, 10);
    host = h;
    ready = true;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    for (HWND c : children) DestroyWindow(c);
    DestroyWindow(h);
  });
  while (!ready.load()) Sleep(1);
  const HWND h = host.load();
  ASSERT_EQ(zel_eme_install(h, 1), 0);
  for (int round = 0; round < 1500; ++round) {
    const int i = round % children_count;
    if (round % 5 == 0) {
      zel_eme_remove_child(h, children[i]);
    } else {
      zel_eme_add_child(h, children[i], 0, 0, 0, 0);
    }
    zel_eme_set_bounds(h, children[i], (round * 7) % 500, (round * 3) % 300, 20 + round % 30, 20);
    zel_eme_request_sync(h);
    if (round % 300 == 299) {
      zel_eme_uninstall(h);
      zel_eme_install(h, 1);
    }
  }
  // Every registered child ends at its target once the last sync has run on its thread.
  for (int i = 0; i < children_count; ++i) {
    zel_eme_add_child(h, children[i], 0, 0, 0, 0);
    zel_eme_set_bounds(h, children[i], i * 30, 400, 25, 25);
  }
  zel_eme_request_sync(h);
  // The posted sync runs on the windows' thread whenever it gets there.
  auto all_placed = [&] {
    for (int i = 0; i < children_count; ++i) {
      if (!placed_at(children[i], i * 30, 400, 25, 25)) return false;
    }
    return true;
  };
  for (int waited = 0; waited < 5000 && !all_placed(); waited += 10) Sleep(10);
  EXPECT_EQ(zel_eme_get_child_count(h), children_count);
  EXPECT_TRUE(all_placed());
  EXPECT_EQ(zel_eme_uninstall(h), 0);
  PostThreadMessageW(window_thread_id, WM_QUIT, 0, 0);
  windows.join();
}

}  // namespace
