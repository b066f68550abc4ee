// Host installation and the child registry on real windows under Wine: result codes, the
// window properties, hooking of a child and the windows inside it, the early-paint subclass,
// the shared paint state, destruction, the host's erase after a removal, and the frame and
// the registry subclassing one host in either order.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "eme_test_windows.h"
#include "import_slot.h"

namespace {

using namespace zel_test;

// Each test gets a fresh top-level window with both logs cleared. TearDown uninstalls whatever the
// test left installed; on a host that is not installed, this returns -1 and does nothing else.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_log();
    clear_child_log();
    host = create_test_window();
    ASSERT_NE(host, nullptr);
  }
  void TearDown() override {
    zel_eme_uninstall(host);
    DestroyWindow(host);
    pump_messages();
  }
  HWND host = nullptr;
};

TEST_F(Registry, InstallResults) {
  // A null host and a capacity of zero or less are both refused with -1 and leave no record
  // behind.
  EXPECT_EQ(zel_eme_install(nullptr, 4), -1);
  EXPECT_EQ(zel_eme_install(host, 0), -1);
  EXPECT_EQ(zel_eme_install(host, -1), -1);
  EXPECT_EQ(eme_record(host), nullptr);
  ASSERT_EQ(zel_eme_install(host, 4), 0);
  zel::EmeData* first = eme_record(host);
  ASSERT_NE(first, nullptr);
  // Installing again returns 0 but keeps the first record, so the capacity stays 4 instead of 99.
  EXPECT_EQ(zel_eme_install(host, 99), 0);
  EXPECT_EQ(eme_record(host), first);
  EXPECT_EQ(first->capacity, 4);
  EXPECT_EQ(first->hwnd, host);
  // The host's procedure is replaced, and the class procedure it replaced is kept in prev_proc.
  EXPECT_NE(window_procedure(host), &class_proc);
  EXPECT_EQ(first->prev_proc, &class_proc);
  EXPECT_NE(GetWindowLongW(host, GWL_STYLE) & WS_CLIPCHILDREN, 0);
  // The host's class erases with the fill colour from now on.
  HBRUSH background = reinterpret_cast<HBRUSH>(GetClassLongPtrW(host, GCLP_HBRBACKGROUND));
  LOGBRUSH brush{};
  ASSERT_NE(GetObjectW(background, sizeof(brush), &brush), 0);
  EXPECT_EQ(brush.lbColor, zel::default_fill_color);

  // Uninstall puts back the class procedure. After that, every call on the host returns -1, except
  // the child count, which reads 0.
  EXPECT_EQ(zel_eme_uninstall(host), 0);
  EXPECT_EQ(eme_record(host), nullptr);
  EXPECT_EQ(window_procedure(host), &class_proc);
  EXPECT_EQ(zel_eme_uninstall(host), -1);
  EXPECT_EQ(zel_eme_add_child(host, host, 0, 0, 1, 1), -1);
  EXPECT_EQ(zel_eme_remove_child(host, host), -1);
  EXPECT_EQ(zel_eme_get_child_count(host), 0);
}

TEST_F(Registry, AddingHooksTheChildAndItsDescendantsWithOnePaintState) {
  ASSERT_EQ(zel_eme_install(host, 4), 0);
  // A three-level tree: child, inner inside it, and innermost inside inner.
  const ChildTree tree = create_child_tree(host, 0, 0, 50, 50);
  ASSERT_EQ(zel_eme_add_child(host, tree.child, 10, 20, 300, 200), 0);
  EXPECT_EQ(zel_eme_get_child_count(host), 1);
  EXPECT_TRUE(placed_at(tree.child, 10, 20, 300, 200));
  // Only the registered child carries the ZelEmeManaged marker; the windows inside it get the hook
  // and the paint state but not the marker.
  EXPECT_EQ(GetPropW(tree.child, L"ZelEmeManaged"), reinterpret_cast<HANDLE>(1));
  EXPECT_EQ(GetPropW(tree.inner, L"ZelEmeManaged"), nullptr);

  auto* state = static_cast<zel::EmePaintState*>(GetPropW(tree.child, L"ZelEmePaintState"));
  ASSERT_NE(state, nullptr);
  // refs is 3, one for each window of the tree that shares the state.
  EXPECT_EQ(state->refs, 3);
  // All three windows run one hook procedure, and each keeps the procedure it replaced in
  // ZelEmeChildProc.
  const WNDPROC hook = window_procedure(tree.child);
  EXPECT_NE(hook, &child_class_proc);
  for (HWND w : {tree.child, tree.inner, tree.innermost}) {
    EXPECT_EQ(window_procedure(w), hook);
    EXPECT_EQ(GetPropW(w, L"ZelEmeChildProc"), reinterpret_cast<HANDLE>(&child_class_proc));
    EXPECT_EQ(GetPropW(w, L"ZelEmePaintState"), state);
  }
  // Same child again: nothing changes, the new bounds are ignored.
  EXPECT_EQ(zel_eme_add_child(host, tree.child, 0, 0, 5, 5), 0);
  // The second add returns 0, keeps a single entry, and changes neither the place nor the
  // reference count.
  EXPECT_EQ(zel_eme_get_child_count(host), 1);
  EXPECT_TRUE(placed_at(tree.child, 10, 20, 300, 200));
  EXPECT_EQ(state->refs, 3);

  // Messages still reach the browser's own procedure through the hook.
  SendMessageW(tree.inner, WM_USER + 7, 0, 0);
  // The message to inner went through the hook and reached its class procedure once.
  EXPECT_EQ(child_saw(tree.inner, WM_USER + 7), 1);

  // Removal puts back every procedure, drops the properties, and hides the child.
  EXPECT_EQ(zel_eme_remove_child(host, tree.child), 0);
  for (HWND w : {tree.child, tree.inner, tree.innermost}) {
    EXPECT_EQ(window_procedure(w), &child_class_proc);
    EXPECT_EQ(GetPropW(w, L"ZelEmeChildProc"), nullptr);
    EXPECT_EQ(GetPropW(w, L"ZelEmePaintState"), nullptr);
  }
  EXPECT_EQ(GetPropW(tree.child, L"ZelEmeManaged"), nullptr);
  EXPECT_FALSE(IsWindowVisible(tree.child));
  EXPECT_EQ(zel_eme_get_child_count(host), 0);
}

// A window the library cannot subclass (here: one already destroyed) is not registered, and
// nothing of it is kept; a null child is refused.
TEST_F(Registry, AWindowThatCannotBeHookedIsNotRegistered) {
  // A destroyed window cannot have its procedure replaced, so install returns -4 and keeps
  // nothing.
  const HWND gone_host = create_test_window();
  DestroyWindow(gone_host);
  EXPECT_EQ(zel_eme_install(gone_host, 4), -4) << "the window procedure could not be replaced";
  EXPECT_EQ(zel_eme_uninstall(gone_host), -1) << "no record was kept";
  EXPECT_EQ(zel_eme_get_child_count(gone_host), 0);

  ASSERT_EQ(zel_eme_install(host, 4), 0);
  // kept means the table is not empty, so the failed adds below are checked for leaving an
  // existing entry untouched.
  const HWND kept = create_child(host, 0, 0, 40, 40);
  ASSERT_EQ(zel_eme_add_child(host, kept, 0, 0, 40, 40), 0);
  const HWND gone = create_child(host, 50, 0, 40, 40);
  DestroyWindow(gone);
  const struct {
    const char* why;
    HWND child;
    int32_t result;
  } cases[] = {
      {"a browser window closed before its registration", gone, -4},
      {"no window at all", nullptr, -3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zel_eme_add_child(host, c.child, 0, 0, 30, 30), c.result) << c.why;
    EXPECT_EQ(zel_eme_get_child_count(host), 1) << c.why << ": an entry was kept";
    // Neither case ever got an entry, so removing it returns -2.
    EXPECT_EQ(zel_eme_remove_child(host, c.child), -2) << c.why << ": it is not registered";
  }
  // Only kept is registered, at its own bounds, so sync moves nothing and returns 0.
  EXPECT_EQ(zel_eme_sync(host), 0);
}

TEST_F(Registry, ChildWithoutPositiveSizeIsRegisteredWithoutMovingOrShowing) {
  ASSERT_EQ(zel_eme_install(host, 4), 0);
  // The window starts hidden at 5,6 with size 70x80.
  const HWND child = create_child(host, 5, 6, 70, 80);
  ShowWindow(child, SW_HIDE);
  // Width 0: the window is registered but neither moved to 100,100 nor shown.
  ASSERT_EQ(zel_eme_add_child(host, child, 100, 100, 0, 50), 0);
  EXPECT_EQ(zel_eme_get_child_count(host), 1);
  EXPECT_TRUE(placed_at(child, 5, 6, 70, 80));
  EXPECT_FALSE(IsWindowVisible(child));
}

TEST_F(Registry, TableGrowsAndRemovalMovesTheLastEntry) {
  // A capacity of 1 fills with the first child, so every later add exercises growth.
  ASSERT_EQ(zel_eme_install(host, 1), 0);
  std::vector<HWND> children;
  std::vector<int32_t> capacities;
  for (int i = 0; i < 17; ++i) {
    children.push_back(create_child(host, 0, 0, 10, 10));
    ASSERT_EQ(zel_eme_add_child(host, children.back(), i, 0, 10, 10), 0);
    capacities.push_back(eme_record(host)->capacity);
  }
  // The capacity is 1 for the first child, becomes 16 when the second arrives, stays 16 up to the
  // sixteenth, and becomes 32 with the seventeenth.
  EXPECT_EQ(capacities[0], 1);
  EXPECT_EQ(capacities[1], 16);
  EXPECT_EQ(capacities[15], 16);
  EXPECT_EQ(capacities[16], 32);

  // Removing the middle one of the first three: the last entry takes its slot.
  EXPECT_EQ(zel_eme_remove_child(host, children[1]), 0);
  const zel::EmeData* data = eme_record(host);
  // 17 entries less the removed one leave 16.
  EXPECT_EQ(data->count, 16);
  EXPECT_EQ(data->children[0].hwnd, children[0]);
  EXPECT_EQ(data->children[1].hwnd, children[16]);
  EXPECT_EQ(data->children[2].hwnd, children[2]);

  // The removal stamps removed_at with a nonzero time.
  const uint64_t removed_at = data->removed_at;
  EXPECT_NE(removed_at, 0u);
  // A second removal of the same window returns -2 and leaves removed_at unchanged.
  EXPECT_EQ(zel_eme_remove_child(host, children[1]), -2);
  EXPECT_EQ(eme_record(host)->removed_at, removed_at);
}

// Another component's early-paint subclass (with the procedure it replaced in its property),
// and perhaps a later subclass in front of it. The library cannot tell the early-paint
// procedure from a later one that passes on to it, so it cuts neither out of the chain: it
// answers the paints itself, and every other message goes through both.
struct EarlyPaint {
  // Function-local statics give each probe one counter and one saved procedure; the test resets
  // them by assigning through the returned references.
  static int& calls() {
    static int n = 0;
    return n;
  }
  static int& paints() {
    static int n = 0;
    return n;
  }
  static WNDPROC& next() {
    static WNDPROC saved = nullptr;
    return saved;
  }
  // Counts every message, and paint and erase messages separately, then passes all of them on to
  // the procedure it replaced.
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    ++calls();
    if (message == WM_PAINT || message == WM_ERASEBKGND) ++paints();
    return CallWindowProcW(next(), hwnd, message, wparam, lparam);
  }
};

struct Later {
  static int& calls() {
    static int n = 0;
    return n;
  }
  static WNDPROC& next() {
    static WNDPROC saved = nullptr;
    return saved;
  }
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    ++calls();
    return CallWindowProcW(next(), hwnd, message, wparam, lparam);
  }
  // The comctl32 form of the later subclass; it counts the message and passes it on through the
  // default subclass procedure.
  static LRESULT CALLBACK subclass_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR /*id*/,
                                        DWORD_PTR /*data*/) {
    ++calls();
    return def_subclass(hwnd, message, wparam, lparam);
  }
  // comctl32's window subclassing, found by its ordinals (exported by name only in some versions).
  using SetWindowSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
  using RemoveWindowSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR);
  using DefSubclassProcFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
  // Returns null when comctl32 cannot be loaded or the ordinal is not exported.
  static FARPROC comctl32(int ordinal) {
    HMODULE module = LoadLibraryW(L"comctl32.dll");
    return module != nullptr ? GetProcAddress(module, MAKEINTRESOURCEA(ordinal)) : nullptr;
  }
  // Looked up again on every call and cast to DefSubclassProcFn.
  static LRESULT def_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return reinterpret_cast<DefSubclassProcFn>(reinterpret_cast<void*>(comctl32(413)))(hwnd, message, wparam, lparam);
  }
};

enum class LaterKind { none, set_window_long, set_window_subclass };

// Each case builds a fresh child with the early-paint subclass and its MorvEarlyPaintProc and
// MorvEarlyPaintTick properties, then adds a later subclass in front of it or none.
TEST_F(Registry, TheEarlyPaintSubclassAndLaterOnesKeepTheirPlaceInTheChain) {
  const struct {
    const char* why;
    LaterKind later;
  } cases[] = {
      {"early-paint subclass alone", LaterKind::none},
      {"a later SetWindowLongPtr subclass", LaterKind::set_window_long},
      {"a later comctl32 SetWindowSubclass", LaterKind::set_window_subclass},
  };
  ASSERT_EQ(zel_eme_install(host, 4), 0);
  for (const auto& c : cases) {
    const HWND child = create_child(host, 0, 0, 40, 40);
    // subclass returns the procedure it replaced, which is where EarlyPaint::proc passes on and
    // the value stored in the property.
    EarlyPaint::next() = subclass(child, &EarlyPaint::proc);
    SetPropW(child, L"MorvEarlyPaintProc", reinterpret_cast<HANDLE>(EarlyPaint::next()));
    SetPropW(child, L"MorvEarlyPaintTick", reinterpret_cast<HANDLE>(1234));
    if (c.later == LaterKind::set_window_long) Later::next() = subclass(child, &Later::proc);
    if (c.later == LaterKind::set_window_subclass) {
      const auto set = reinterpret_cast<Later::SetWindowSubclassFn>(reinterpret_cast<void*>(Later::comctl32(410)));
      ASSERT_NE(set, nullptr);
      ASSERT_TRUE(set(child, &Later::subclass_proc, 1, 0));
    }
    // Whichever procedure is now in front: EarlyPaint::proc, Later::proc, or comctl32's subclass
    // procedure.
    const WNDPROC before = window_procedure(child);

    ASSERT_EQ(zel_eme_add_child(host, child, 0, 0, 40, 40), 0) << c.why;
    EXPECT_NE(window_procedure(child), before) << c.why;
    // The library keeps the procedure that was in front, not the one in MorvEarlyPaintProc, so no
    // subclass behind it is skipped.
    EXPECT_EQ(GetPropW(child, L"ZelEmeChildProc"), reinterpret_cast<HANDLE>(before)) << c.why;
    EXPECT_NE(GetPropW(child, L"MorvEarlyPaintProc"), nullptr) << c.why << ": its subclass may still read it";
    // A user message must pass once through the later subclass, if there is one, once through the
    // early-paint subclass, and reach the class procedure.
    const auto sends_reach_everyone = [&](const char* when) {
      EarlyPaint::calls() = 0;
      Later::calls() = 0;
      clear_child_log();
      SendMessageW(child, WM_USER + 1, 0, 0);
      EXPECT_EQ(Later::calls(), c.later == LaterKind::none ? 0 : 1)
          << c.why << when << ": the later subclass was cut out";
      EXPECT_EQ(EarlyPaint::calls(), 1) << c.why << when;
      EXPECT_EQ(child_saw(child, WM_USER + 1), 1) << c.why << when;
    };
    sends_reach_everyone("");
    EarlyPaint::paints() = 0;
    // The erase and paint are forced synchronously; while the window is registered, none of them
    // may reach EarlyPaint::proc.
    RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(EarlyPaint::paints(), 0) << c.why << ": the library paints a registered browser window";

    ASSERT_EQ(zel_eme_remove_child(host, child), 0);
    // Removal puts back exactly the procedure that was in front, and the whole chain works again.
    EXPECT_EQ(window_procedure(child), before) << c.why;
    sends_reach_everyone(", after the removal");
    DestroyWindow(child);
  }
}

TEST_F(Registry, PaintStateIsSharedAndDroppedWithEachWindow) {
  ASSERT_EQ(zel_eme_install(host, 4), 0);
  const ChildTree tree = create_child_tree(host, 0, 0, 40, 40);
  // A window inside the child that already has a paint state keeps it.
  zel::EmePaintState own{};
  own.refs = 1;
  SetPropW(tree.innermost, L"ZelEmePaintState", &own);
  ASSERT_EQ(zel_eme_add_child(host, tree.child, 0, 0, 40, 40), 0);
  auto* state = static_cast<zel::EmePaintState*>(GetPropW(tree.child, L"ZelEmePaintState"));
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(GetPropW(tree.inner, L"ZelEmePaintState"), state);
  EXPECT_EQ(GetPropW(tree.innermost, L"ZelEmePaintState"), &own);
  EXPECT_EQ(state->refs, 2);
  EXPECT_EQ(own.refs, 1);
  // The property is taken off before the windows go, so later steps cannot reach the local record
  // through it.
  RemovePropW(tree.innermost, L"ZelEmePaintState");

  DestroyWindow(tree.inner);  // drops one reference; the child's keeps the record alive
  EXPECT_EQ(state->refs, 1);
  EXPECT_EQ(GetPropW(tree.child, L"ZelEmePaintState"), state);
  EXPECT_EQ(zel_eme_remove_child(host, tree.child), 0);  // the last one: freed
  EXPECT_EQ(GetPropW(tree.child, L"ZelEmePaintState"), nullptr);
}

TEST_F(Registry, DestroyingAHookedWindowRestoresItsProcedureFirst) {
  // Static so that the static member of the local struct, which cannot capture, can write it.
  static WNDPROC at_nc_destroy = nullptr;
  struct Probe {
    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
      // Notes which procedure is in place when the window gets WM_NCDESTROY.
      if (message == WM_NCDESTROY) at_nc_destroy = window_procedure(hwnd);
      return CallWindowProcW(&child_class_proc, hwnd, message, wparam, lparam);
    }
  };
  ASSERT_EQ(zel_eme_install(host, 4), 0);
  const HWND child = create_child(host, 0, 0, 40, 40);
  // Probe subclasses before registration, so the library's hook ends up in front of Probe::proc.
  subclass(child, &Probe::proc);
  const HWND inner = create_child(child, 0, 0, 10, 10);
  ASSERT_EQ(zel_eme_add_child(host, child, 0, 0, 40, 40), 0);
  auto* state = static_cast<zel::EmePaintState*>(GetPropW(child, L"ZelEmePaintState"));
  ASSERT_EQ(state->refs, 2);
  SetPropW(child, L"EmeHostPtr", reinterpret_cast<HANDLE>(host));
  SetPropW(child, L"ZelEmeManagedHidden", reinterpret_cast<HANDLE>(1));

  // Destroying inner drops its reference, so refs goes from 2 to 1.
  DestroyWindow(inner);
  EXPECT_EQ(state->refs, 1);
  at_nc_destroy = nullptr;
  DestroyWindow(child);
  // By WM_NCDESTROY the library's hook is gone and Probe::proc is the procedure again.
  EXPECT_EQ(at_nc_destroy, &Probe::proc);
  // The entry stays until the host removes it.
  EXPECT_EQ(zel_eme_get_child_count(host), 1);
  EXPECT_EQ(zel_eme_remove_child(host, child), 0);
}

// The library's clock, held by the test: the erase after a removal is decided by elapsed time,
// which a loaded machine must not stretch.
using TickCountFn = ULONGLONG(WINAPI*)();
// The original GetTickCount64, filled in by import_slot::route in hold_library_clock.
TickCountFn real_tick_count = nullptr;
ULONGLONG held_tick = 0;  // 0: the real clock
// A held_tick of zero passes through to the real clock.
ULONGLONG WINAPI library_tick_count() { return held_tick != 0 ? held_tick : real_tick_count(); }

// The static routes the import once per process and caches whether that worked.
bool hold_library_clock() {
  static const bool routed = import_slot::route(GetModuleHandleW(L"zel_frame.dll"), "kernel32.dll", "GetTickCount64",
                                                &library_tick_count, real_tick_count);
  return routed;
}

// Measured from the removal, 100 and 499 ms get the library's fill, while 500 and 600 ms go to the
// class erase.
TEST_F(Registry, HostEraseIsFilledForHalfASecondAfterARemoval) {
  ASSERT_TRUE(hold_library_clock());
  ASSERT_EQ(zel_eme_install(host, 4), 0);
  HDC screen = GetDC(host);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  SelectObject(memory, bitmap);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT bitmap_rect = {0, 0, 8, 8};

  const struct {
    ULONGLONG elapsed;  // milliseconds from the removal to the erase
    bool filled;
  } cases[] = {{100, true}, {499, true}, {500, false}, {600, false}};
  // Starts high and steps 10000 per case, so each case's removal gets its own nonzero time, far
  // past the previous case's erase.
  ULONGLONG removal_time = 1000000;
  for (const auto& c : cases) {
    const HWND child = create_child(host, 0, 0, 40, 40);
    ASSERT_EQ(zel_eme_add_child(host, child, 0, 0, 40, 40), 0);
    removal_time += 10000;
    held_tick = removal_time;
    ASSERT_EQ(zel_eme_remove_child(host, child), 0);
    EXPECT_EQ(eme_record(host)->removed_at, removal_time) << "the removal notes its time";

    held_tick = removal_time + c.elapsed;
    // The bitmap is painted black first, so a fill in the default colour shows at pixel 2,2.
    FillRect(memory, &bitmap_rect, black);
    clear_log();
    const LRESULT result = SendMessageW(host, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
    if (c.filled) {
      EXPECT_EQ(result, 1) << c.elapsed;
      EXPECT_EQ(GetPixel(memory, 2, 2), zel::default_fill_color) << c.elapsed;
      // The class procedure never saw the erase, and removed_at is kept.
      EXPECT_EQ(index_of("class", WM_ERASEBKGND), -1) << c.elapsed;
      EXPECT_EQ(eme_record(host)->removed_at, removal_time) << c.elapsed;
    } else {
      EXPECT_NE(index_of("class", WM_ERASEBKGND), -1) << c.elapsed;
      // Past the window, the erase goes to the class procedure and removed_at is reset to 0.
      EXPECT_EQ(eme_record(host)->removed_at, 0u) << c.elapsed;
    }
    DestroyWindow(child);
  }
  // Hands the real clock back for the tests that follow.
  held_tick = 0;

  DeleteDC(memory);
  DeleteObject(bitmap);
  ReleaseDC(host, screen);
}

// The host's own WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE set and clear in_size_move, and the class
// still gets the messages.
TEST_F(Registry, HostNotesItsOwnSizeMoveLoop) {
  ASSERT_EQ(zel_eme_install(host, 4), 0);
  SendMessageW(host, WM_ENTERSIZEMOVE, 0, 0);
  EXPECT_EQ(eme_record(host)->in_size_move, 1);
  SendMessageW(host, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(eme_record(host)->in_size_move, 0);
  EXPECT_NE(index_of("class", WM_ENTERSIZEMOVE), -1);
}

// One uninstall unhooks both registered trees, descendants included.
TEST_F(Registry, UninstallUnhooksEveryChildTree) {
  ASSERT_EQ(zel_eme_install(host, 4), 0);
  const ChildTree a = create_child_tree(host, 0, 0, 20, 20);
  const ChildTree b = create_child_tree(host, 30, 0, 20, 20);
  ASSERT_EQ(zel_eme_add_child(host, a.child, 0, 0, 20, 20), 0);
  ASSERT_EQ(zel_eme_add_child(host, b.child, 30, 0, 20, 20), 0);
  EXPECT_EQ(zel_eme_uninstall(host), 0);
  for (HWND w : {a.child, a.inner, a.innermost, b.child, b.inner, b.innermost}) {
    EXPECT_EQ(window_procedure(w), &child_class_proc);
    EXPECT_EQ(GetPropW(w, L"ZelEmePaintState"), nullptr);
  }
}

// ---- the frame and the registry on one window --------------------------------------------

TEST_F(Registry, FrameAndRegistryShareTheHostInEitherOrder) {
  // The same checks run with the frame subclassing first and with the registry subclassing first.
  for (bool frame_first : {true, false}) {
    const HWND window = create_test_window();
    const HWND child = create_child(window, 0, 0, 40, 40);
    WNDPROC first_subclass = nullptr;
    if (frame_first) {
      ASSERT_EQ(zel_install(window, &record_event, 0), 0);
      first_subclass = window_procedure(window);
      ASSERT_EQ(zel_eme_install(window, 4), 0);
    } else {
      ASSERT_EQ(zel_eme_install(window, 4), 0);
      first_subclass = window_procedure(window);
      ASSERT_EQ(zel_install(window, &record_event, 0), 0);
    }
    // The second install really put a new procedure in front of the first one.
    ASSERT_NE(first_subclass, window_procedure(window));
    ASSERT_EQ(zel_eme_add_child(window, child, 0, 0, 40, 40), 0);
    // An add and a remove leave a fresh removal time, so the registry answers the erase below.
    ASSERT_EQ(zel_eme_remove_child(window, child), 0);
    clear_log();

    // The frame answers its own message and reports the event; the class still sees WM_SIZE.
    SendMessageW(window, WM_SIZE, 0, MAKELPARAM(100, 100));
    EXPECT_EQ(entries_of("event").size(), 1u) << frame_first;
    EXPECT_NE(index_of("class", WM_SIZE), -1) << frame_first;
    // The registry answers the erase after the removal, whichever subclass runs first.
    EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(GetDC(window)), 0), 1) << frame_first;
    // Whichever subclass is in front, the erase is answered before it reaches the class procedure.
    EXPECT_EQ(index_of("class", WM_ERASEBKGND), -1) << frame_first;
    // What neither answers reaches the window's own procedure.
    SendMessageW(window, WM_USER + 3, 0, 0);
    EXPECT_NE(index_of("class", WM_USER + 3), -1) << frame_first;

    // Removed in reverse order, the window's own procedure is back.
    EXPECT_EQ(frame_first ? zel_eme_uninstall(window) : zel_uninstall(window), 0);
    // Taking off the later subclass first brings back exactly the earlier one's procedure.
    EXPECT_EQ(window_procedure(window), first_subclass) << frame_first;
    EXPECT_EQ(frame_first ? zel_uninstall(window) : zel_eme_uninstall(window), 0);
    EXPECT_EQ(window_procedure(window), &class_proc) << frame_first;
    DestroyWindow(window);
    pump_messages();
  }
}

}  // namespace
