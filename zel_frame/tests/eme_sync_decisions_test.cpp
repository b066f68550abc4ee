// The child table and the syncs without Windows: candidate selection and scoring, table
// growth and removal, the holds on a window shared between hosts, and what apply_pending and
// two_phase_sync ask of the platform,
// including position handlers that call back into the library during a commit.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>
#include <thread>

#include "batch_count.h"
#include "child_sync.h"
#include "child_table.h"
#include "hook_holds.h"
#include "recording_sync_platform.h"
#include "sync_candidates.h"

// Heap allocations of this program, counted while `counting` is set.
namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

// The replacements pair malloc with free themselves; GCC cannot see that across them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  if (counting.load()) allocations.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }

namespace {

using zel::Bounds;
using zel::EmeChild;
using zel_test::Call;
using zel_test::Op;
using zel_test::RecordingSyncPlatform;
using zel_test::window;

const zel::WindowHandle host = window(-1);

// A registered child whose target differs from its applied bounds by `score` pixels of width.
void add_dirty(RecordingSyncPlatform& p, int i, int32_t score) {
  p.add(window(i), {10 * i, 0, 100, 100});
  p.set_bounds(window(i), {10 * i, 0, 100 + score, 100});
  if (score == 0) p.entry(window(i))->dirty = 1;  // dirty with no change at all
}

std::vector<zel::WindowHandle> added_windows(const RecordingSyncPlatform& p) {
  std::vector<zel::WindowHandle> out;
  for (const Call& c : p.of(Op::add)) out.push_back(c.hwnd);
  return out;
}

// ---- candidate selection and scoring ------------------------------------------------------

TEST(CandidateSelection, SixDirtyInSizeMoveLoopMoveFourThenTwo) {
  RecordingSyncPlatform p;
  for (int i = 0; i < 6; ++i) add_dirty(p, i, 10 + i);
  p.set_in_size_move(1);
  EXPECT_EQ(zel::apply_pending(p, host), 4);
  EXPECT_EQ(added_windows(p), (std::vector<zel::WindowHandle>{window(5), window(4), window(3), window(2)}));
  p.calls.clear();
  EXPECT_EQ(zel::apply_pending(p, host), 2);
  EXPECT_EQ(added_windows(p), (std::vector<zel::WindowHandle>{window(0), window(1)}));
  EXPECT_EQ(zel::apply_pending(p, host), 0);
}

TEST(CandidateSelection, ScoresThreeThreeNineZeroZeroGiveCBAD) {
  RecordingSyncPlatform p;
  const int32_t scores[] = {3, 3, 9, 0, 0};  // A, B, C, D, E
  for (int i = 0; i < 5; ++i) add_dirty(p, i, scores[i]);
  p.set_in_size_move(1);
  EXPECT_EQ(zel::apply_pending(p, host), 4);
  // The first swap moved A behind B.
  EXPECT_EQ(added_windows(p), (std::vector<zel::WindowHandle>{window(2), window(1), window(0), window(3)}));
  EXPECT_EQ(p.entry(window(4))->dirty, 1);
}

TEST(CandidateSelection, SeventyChildrenMoveSixtyFourInTableOrderThenSix) {
  RecordingSyncPlatform p;
  for (int i = 0; i < 70; ++i) add_dirty(p, i, 1);
  EXPECT_EQ(zel::apply_pending(p, host), 64);
  const auto first = added_windows(p);
  ASSERT_EQ(first.size(), 64u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(first[static_cast<size_t>(i)], window(i));
  EXPECT_EQ(p.of(Op::begin)[0].bounds.width, 64);
  p.calls.clear();
  EXPECT_EQ(zel::apply_pending(p, host), 6);
  EXPECT_EQ(added_windows(p).front(), window(64));
}

TEST(CandidateSelection, TwoPhaseSyncMovesAllSeventyInRoundsOfAtMostSixtyFour) {
  RecordingSyncPlatform p;
  for (int i = 0; i < 70; ++i) {
    add_dirty(p, i, 1);
    p.size[window(i)] = {0, 0, 100, 100};
  }
  EXPECT_EQ(zel::two_phase_sync(p, host), 70);
  const auto moved = added_windows(p);
  ASSERT_EQ(moved.size(), 140u) << "each child once in place, once to its target";
  for (int i = 0; i < 70; ++i) EXPECT_EQ(p.entry(window(i))->dirty, 0) << i;
  // Two rounds in table order: 64 children, then 6; no batch or clip list holds more than 64.
  std::vector<int32_t> batch_sizes;
  for (const Call& c : p.of(Op::begin)) batch_sizes.push_back(c.bounds.width);
  EXPECT_EQ(batch_sizes, (std::vector<int32_t>{64, 64, 6, 6}));
  EXPECT_EQ(p.of(Op::clip).size(), 70u);
  EXPECT_EQ(moved[64], window(0)) << "the second phase of the first round";
  EXPECT_EQ(moved[128], window(64)) << "the second round starts where the first stopped";
  EXPECT_EQ(zel::two_phase_sync(p, host), 0);
}

TEST(CandidateSelection, DestroyedChildrenAreNeverCandidatesAndNeverAskedAbout) {
  // 3,000 registered children the library saw destroyed, dirty, before two live ones.
  RecordingSyncPlatform p(4096);
  for (int i = 0; i < 3000; ++i) {
    add_dirty(p, i, 5);
    p.entry(window(i))->destroyed = 1;
  }
  add_dirty(p, 3000, 5);
  add_dirty(p, 3001, 5);
  for (bool two_phase : {false, true}) {
    p.exists_asked = 0;
    if (two_phase) {
      p.set_bounds(window(3000), {0, 0, 7, 7});
      p.set_bounds(window(3001), {0, 0, 7, 7});
    }
    EXPECT_EQ(two_phase ? zel::two_phase_sync(p, host) : zel::apply_pending(p, host), 2) << two_phase;
    EXPECT_EQ(p.exists_asked, 0) << "the window server is asked nothing about them";
    EXPECT_EQ(p.entry(window(0))->dirty, 1) << "they stay as the host left them";
  }
}

TEST(CandidateSelection, WindowsNotKnownAliveAreAskedAboutOnlyOutsideTheLock) {
  RecordingSyncPlatform p;
  for (int i = 0; i < 6; ++i) {
    add_dirty(p, i, 5);
    p.size[window(i)] = {0, 0, 100, 100};
    p.unhooked.insert(window(i));
  }
  p.dead.insert(window(2));
  for (bool two_phase : {false, true}) {
    EXPECT_EQ(two_phase ? zel::two_phase_sync(p, host) : zel::apply_pending(p, host), two_phase ? 0 : 5);
    EXPECT_GT(p.exists_asked, 0);
    EXPECT_EQ(p.exists_asked_under_lock, 0);
    EXPECT_EQ(p.entry(window(2))->dirty, 1);
  }
}

TEST(CandidateSelection, ChildrenWithoutPositiveSizeAreNeverMovedAndStayDirty) {
  struct Case {
    const char* why;
    Bounds target;
  };
  const Case cases[] = {{"zero width", {5, 5, 0, 50}}, {"zero height", {5, 5, 50, 0}}, {"negative width", {5, 5, -1, 50}}};
  for (const Case& c : cases) {
    RecordingSyncPlatform p;
    p.add(window(0), {0, 0, 10, 10});
    p.set_bounds(window(0), c.target);
    EXPECT_EQ(zel::apply_pending(p, host), 0) << c.why;
    EXPECT_EQ(zel::two_phase_sync(p, host), 0) << c.why;
    EXPECT_TRUE(p.calls.empty()) << c.why;
    EXPECT_EQ(p.entry(window(0))->dirty, 1) << c.why;
  }
}

TEST(CandidateSelection, ScoresOfExtremeCoordinatesDoNotOverflow) {
  struct Case {
    const char* why;
    Bounds target;
    Bounds applied;
    int64_t score;
  };
  const int64_t span = static_cast<int64_t>(INT32_MAX) - INT32_MIN;  // 2^32 - 1
  const Case cases[] = {
      {"one full-range difference", {INT32_MAX, 0, 1, 1}, {INT32_MIN, 0, 1, 1}, span},
      {"four full-range differences", {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}, 4 * span},
      {"small differences", {1, 2, 3, 4}, {0, 0, 0, 0}, 10},
  };
  for (const Case& c : cases) {
    EmeChild child{};
    zel::set_target(child, c.target);
    zel::set_applied(child, c.applied);
    EXPECT_EQ(zel::change_score(child), c.score) << c.why;
  }
}

TEST(CandidateSelection, LargestFullRangeChangeWinsTheSizeMoveLimit) {
  RecordingSyncPlatform p;
  for (int i = 0; i < 5; ++i) add_dirty(p, i, 1);
  p.set_bounds(window(4), {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
  p.set_in_size_move(1);
  EXPECT_EQ(zel::apply_pending(p, host), 4);
  EXPECT_EQ(added_windows(p).front(), window(4));
}

// ---- the table ------------------------------------------------------------------------------

TEST(ChildTable, CapacityGrowth) {
  struct Case {
    const char* why;
    int32_t from;
    int32_t to;
  };
  const Case cases[] = {
      {"one grows to the minimum of sixteen", 1, 16},
      {"sixteen doubles", 16, 32},
      {"ten doubles", 10, 20},
      {"largest capacity that can double", INT32_MAX / 2, INT32_MAX - 1},
      {"one more cannot double: refused", INT32_MAX / 2 + 1, 0},
      {"the largest count: refused", INT32_MAX, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(zel::grown_capacity(c.from), c.to) << c.why;
  EXPECT_EQ(zel::table_bytes(INT32_MAX - 1), static_cast<size_t>(INT32_MAX - 1) * sizeof(EmeChild));
}

TEST(ChildTable, GrowthFromOneThroughSeventeenChildren) {
  RecordingSyncPlatform p(1);
  std::vector<int32_t> capacities;
  int32_t capacity = 1;
  for (int i = 0; i < 17; ++i) {
    if (i == capacity) capacities.push_back(capacity = zel::grown_capacity(capacity));
    p.add(window(i), {0, 0, 1, 1});
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{16, 32}));
  EXPECT_EQ(p.count(), 17);
}

TEST(ChildTable, RemovalMovesTheLastEntryIntoTheSlot) {
  struct Case {
    const char* why;
    int removed;
    std::vector<int> left;
  };
  const Case cases[] = {
      {"middle of three: first, third", 1, {0, 2}},
      {"first of three: third, second", 0, {2, 1}},
      {"last of three: nothing moves", 2, {0, 1}},
  };
  for (const Case& c : cases) {
    EmeChild table[3] = {zel::new_entry(window(0), {}), zel::new_entry(window(1), {}), zel::new_entry(window(2), {})};
    int32_t count = 3;
    zel::remove_entry(table, &count, c.removed);
    ASSERT_EQ(count, 2) << c.why;
    for (size_t i = 0; i < c.left.size(); ++i) EXPECT_EQ(table[i].hwnd, window(c.left[i])) << c.why;
    EXPECT_EQ(table[2].hwnd, nullptr) << c.why;
  }
}

TEST(ChildTable, TargetBoundsAndDirty) {
  EmeChild child = zel::new_entry(window(0), {1, 2, 3, 4});
  EXPECT_EQ(child.dirty, 0);
  EXPECT_FALSE(zel::update_target(child, {1, 2, 3, 4}));
  EXPECT_EQ(child.dirty, 0);
  EXPECT_TRUE(zel::update_target(child, {5, 6, 7, 8}));
  EXPECT_EQ(child.dirty, 1);
  // Back to the applied bounds before a sync: compared with the target, so still dirty.
  EXPECT_TRUE(zel::update_target(child, {1, 2, 3, 4}));
  EXPECT_EQ(child.dirty, 1);
  EXPECT_EQ(zel::find_child_index(nullptr, 0, window(0)), -1);
  EXPECT_EQ(zel::find_child_index(&child, 1, window(0)), 0);
  EXPECT_EQ(zel::find_child_index(&child, 1, window(1)), -1);
}

TEST(ChildTable, IndexFollowsRemovalsThatMoveTheLastEntry) {
  zel::ChildIndex index;
  EmeChild table[4] = {};
  int32_t count = 0;
  for (int i = 0; i < 4; ++i) {
    table[count] = zel::new_entry(window(i), {});
    ASSERT_TRUE(index.add(window(i), count++));
  }
  index.remove(table, &count, 1);  // the last entry moves into slot 1
  EXPECT_EQ(count, 3);
  EXPECT_EQ(index.find(window(1)), -1);
  EXPECT_EQ(index.find(window(3)), 1);
  EXPECT_EQ(zel::find_child_index(table, count, &index, window(3)), 1);
  index.remove(table, &count, 2);  // the last entry itself
  EXPECT_EQ(index.find(window(2)), -1);
  for (int i : {0, 3}) {
    EXPECT_EQ(zel::find_child_index(table, count, &index, window(i)),
              zel::find_child_index(table, count, window(i))) << i;
  }
  EXPECT_EQ(zel::find_child_index(table, count, &index, window(2)), -1);
}

// ---- registrations shared between hosts -------------------------------------------------------

// Windows of the scenes: a tab T; a panel P that is a host of its own, with its browser B and
// the window I inside B; the window H inside P that is no browser.
TEST(HookHolds, ARegistrationIsUndoneOnlyByTheLastHostThatHoldsTheWindow) {
  const zel::WindowHandle T = window(1), P = window(2), B = window(3), I = window(4), H = window(5);
  using Unhook = std::vector<zel::WindowHandle>;

  {  // a tab moved to another window: registered there before it leaves the first one
    zel::HookHolds holds;
    EXPECT_TRUE(holds.register_child(T)) << "the first registration hooks";
    EXPECT_FALSE(holds.register_child(T)) << "the second one finds it hooked";
    const auto first = holds.unregister_child(T);
    EXPECT_FALSE(first.last);
    EXPECT_EQ(first.unhook, Unhook{});
    EXPECT_EQ(holds.registrations(T), 1);
    const auto second = holds.unregister_child(T);
    EXPECT_TRUE(second.last);
    EXPECT_EQ(second.unhook, Unhook{T});
    EXPECT_FALSE(holds.held(T));
  }
  {  // a panel registered with an outer host leaves it: its own browser stays hooked
    zel::HookHolds holds;
    EXPECT_TRUE(holds.register_child(B));
    holds.hold_inside(B, I);
    EXPECT_TRUE(holds.register_child(P));
    for (zel::WindowHandle inside : {B, I, H}) holds.hold_inside(P, inside);
    const auto release = holds.unregister_child(P);
    EXPECT_TRUE(release.last);
    EXPECT_EQ(release.unhook, (Unhook{H, P}));
    EXPECT_TRUE(holds.held(B));
    EXPECT_TRUE(holds.held(I));
    EXPECT_EQ(holds.unregister_child(B).unhook, (Unhook{I, B}));
  }
  {  // the panel's browser leaves the panel while the panel is registered: the panel holds it
    zel::HookHolds holds;
    holds.register_child(B);
    holds.hold_inside(B, I);
    holds.register_child(P);
    for (zel::WindowHandle inside : {B, I, H}) holds.hold_inside(P, inside);
    const auto release = holds.unregister_child(B);
    EXPECT_TRUE(release.last) << "registered with no host";
    EXPECT_EQ(release.unhook, Unhook{}) << "still hooked with the panel";
    EXPECT_EQ(holds.unregister_child(P).unhook, (Unhook{B, I, H, P}));
  }
  {  // a registered window that is gone holds nothing and is held by nothing
    zel::HookHolds holds;
    holds.register_child(B);
    holds.hold_inside(B, I);
    holds.register_child(P);
    holds.hold_inside(P, B);
    EXPECT_EQ(holds.forget(B), Unhook{I});
    EXPECT_FALSE(holds.held(B));
    EXPECT_FALSE(holds.held(I));
    EXPECT_EQ(holds.unregister_child(P).unhook, Unhook{P});
  }
  {  // a window the holds never knew (gone and forgotten) is let go by its removal
    zel::HookHolds holds;
    const auto release = holds.unregister_child(T);
    EXPECT_TRUE(release.last);
    EXPECT_EQ(release.unhook, Unhook{T});
  }
}

// ---- what the syncs ask of the platform -----------------------------------------------------

TEST(SyncBatch, ApplyPendingAddsEachChildOnceAndCommitsOnce) {
  RecordingSyncPlatform p;
  add_dirty(p, 0, 5);
  add_dirty(p, 1, 7);
  EXPECT_EQ(zel::apply_pending(p, host), 2);
  ASSERT_EQ(p.calls.size(), 4u);
  EXPECT_EQ(p.calls[0].op, Op::begin);
  EXPECT_EQ(p.calls[0].bounds.width, 2);
  EXPECT_EQ(p.calls[1].op, Op::add);
  EXPECT_EQ(p.calls[1].flags, 0x0314u);
  EXPECT_EQ(p.calls[1].bounds, (Bounds{0, 0, 105, 100}));
  EXPECT_EQ(p.calls[3].op, Op::commit);
  EXPECT_EQ(p.calls_under_lock, 0);
  for (int i = 0; i < 2; ++i) {
    const EmeChild& c = *p.entry(window(i));
    EXPECT_EQ(c.dirty, 0);
    EXPECT_EQ(zel::applied_of(c), zel::target_of(c));
  }
}

TEST(SyncBatch, TwoPhaseClipsResizesInPlaceFillsThenMoves) {
  struct Case {
    const char* why;
    Bounds current;
    Bounds target;
    Bounds clip;
  };
  const Case cases[] = {
      {"growing child keeps what it covers", {0, 0, 100, 100}, {20, 30, 200, 150}, {0, 0, 100, 100}},
      {"shrinking child is clipped to its new size", {0, 0, 200, 150}, {20, 30, 100, 100}, {0, 0, 100, 100}},
  };
  for (const Case& c : cases) {
    RecordingSyncPlatform p;
    p.add(window(0), c.current);
    p.set_bounds(window(0), c.target);
    p.size[window(0)] = c.current;
    EXPECT_EQ(zel::two_phase_sync(p, host), 1) << c.why;
    const std::vector<Op> expected = {Op::clip, Op::begin, Op::add, Op::commit, Op::flush, Op::unclip,
                                      Op::fill, Op::begin, Op::add, Op::commit, Op::flush};
    std::vector<Op> ops;
    for (const Call& call : p.calls) ops.push_back(call.op);
    EXPECT_EQ(ops, expected) << c.why;
    EXPECT_EQ(p.calls[0].bounds, c.clip) << c.why;
    EXPECT_EQ(p.calls[2].bounds, (Bounds{0, 0, c.target.width, c.target.height})) << c.why;
    EXPECT_EQ(p.calls[2].flags, 0x0316u) << c.why;
    EXPECT_EQ(p.calls[8].bounds, c.target) << c.why;
    EXPECT_EQ(p.calls[8].flags, 0x0314u) << c.why;
    EXPECT_EQ(p.entry(window(0))->dirty, 0) << c.why;
  }
}

TEST(SyncBatch, TwoPhaseWithoutReadableSizeIsNotClippedButStillMoved) {
  RecordingSyncPlatform p;
  add_dirty(p, 0, 5);
  EXPECT_EQ(zel::two_phase_sync(p, host), 1);
  EXPECT_TRUE(p.of(Op::clip).empty());
  EXPECT_TRUE(p.of(Op::fill).empty());
  EXPECT_EQ(p.commits, 2);
}

// A failed add makes the platform drop the whole batch: it is run once more, and a failure
// that persists leaves every child dirty and every clip removed.
TEST(SyncBatch, AFailedBatchRunsOnceMoreThenLeavesEveryChildDirty) {
  struct Case {
    const char* why;
    bool two_phase;
    int fail_at;         // one add that fails, or -1
    bool fail_from_commit;  // every add fails from the first commit on (-1: from the start)
    int32_t moved;
    size_t abandons;
  };
  const Case cases[] = {
      {"batched: one add fails, the second run moves all", false, 1, false, 3, 1},
      {"two-phase: one add of the resize in place fails", true, 1, false, 3, 1},
      {"two-phase: one add of the final move fails", true, 4, false, 3, 1},
      {"batched: every add fails", false, -1, false, 0, 2},
      {"two-phase: the resize in place always fails", true, -1, false, 0, 2},
      {"two-phase: the final move always fails", true, -1, true, 0, 2},
  };
  for (const Case& c : cases) {
    RecordingSyncPlatform p;
    for (int i = 0; i < 3; ++i) {
      add_dirty(p, i, 5);
      p.size[window(i)] = {0, 0, 100, 100};
    }
    p.fail_add_at = c.fail_at;
    if (c.fail_at < 0 && !c.fail_from_commit) p.fail_every_add = true;
    if (c.fail_from_commit) p.on_commit = [&p] { p.fail_every_add = true; };
    const int32_t moved = c.two_phase ? zel::two_phase_sync(p, host) : zel::apply_pending(p, host);
    EXPECT_EQ(moved, c.moved) << c.why;
    EXPECT_EQ(p.of(Op::abandon).size(), c.abandons) << c.why;
    EXPECT_TRUE(p.of(Op::forget_dead).empty()) << c.why << ": every window still exists";
    for (int i = 0; i < 3; ++i) {
      const EmeChild& child = *p.entry(window(i));
      EXPECT_EQ(child.dirty, c.moved == 0 ? 1 : 0) << c.why;
      const Bounds applied = c.moved == 0 ? Bounds{10 * i, 0, 100, 100} : Bounds{10 * i, 0, 105, 100};
      EXPECT_EQ(zel::applied_of(child), applied) << c.why;
    }
    EXPECT_EQ(p.of(Op::unclip).size(), p.of(Op::clip).size()) << c.why << ": every clip set is removed again";
    EXPECT_EQ(p.mismatched_unclips, 0) << c.why << ": each window gets back what its own clip replaced";
    EXPECT_EQ(zel::in_batch_count(), 0) << c.why;
    // Nothing is carried on: the next sync moves whatever is left.
    p.fail_add_at = -1;
    p.fail_every_add = false;
    p.on_commit = nullptr;
    EXPECT_EQ(zel::apply_pending(p, host), 3 - c.moved) << c.why;
  }
}

// A browser window destroyed by its thread's end goes without any message: the library still
// counts it alive. The batch it makes fail runs again without it, it is forgotten, and no later
// sync counts on it again.
TEST(SyncBatch, AWindowGoneWithoutAMessageIsForgottenAndTheOthersMove) {
  struct Case {
    const char* why;
    bool two_phase;
  };
  const Case cases[] = {{"batched", false}, {"two-phase", true}};
  for (const Case& c : cases) {
    RecordingSyncPlatform p;
    for (int i = 0; i < 3; ++i) {
      add_dirty(p, i, 5);
      p.size[window(i)] = {0, 0, 100, 100};
    }
    p.silently_dead.insert(window(1));
    const int32_t moved = c.two_phase ? zel::two_phase_sync(p, host) : zel::apply_pending(p, host);
    EXPECT_EQ(moved, 2) << c.why;
    ASSERT_EQ(p.of(Op::forget_dead).size(), 1u) << c.why;
    EXPECT_EQ(p.of(Op::forget_dead)[0].hwnd, window(1)) << c.why;
    EXPECT_EQ(p.entry(window(1))->destroyed, 1) << c.why;
    EXPECT_EQ(p.entry(window(0))->dirty, 0) << c.why;
    EXPECT_EQ(p.entry(window(2))->dirty, 0) << c.why;
    EXPECT_EQ(p.exists_asked_under_lock, 0) << c.why;

    p.calls.clear();
    p.set_bounds(window(0), {0, 0, 7, 7});
    p.set_bounds(window(1), {0, 0, 7, 7});
    EXPECT_EQ(zel::apply_pending(p, host), 1) << c.why;
    EXPECT_EQ(added_windows(p), (std::vector<zel::WindowHandle>{window(0)}))
        << c.why << ": the dead one is never added";
  }
}

// A browser that closes while a two-phase sync runs, between the resize in place and the move.
TEST(SyncBatch, AChildThatGoesBetweenThePhasesIsLeftOutOfTheMove) {
  struct Case {
    const char* why;
    bool seen_destroyed;  // its WM_NCDESTROY reached the library, else it went silently
  };
  const Case cases[] = {{"destroyed", true}, {"gone with its thread", false}};
  for (const Case& c : cases) {
    RecordingSyncPlatform p;
    for (int i = 0; i < 3; ++i) {
      add_dirty(p, i, 5);
      p.size[window(i)] = {0, 0, 100, 100};
    }
    p.on_commit = [&p, &c] {
      if (p.commits != 1) return;
      if (c.seen_destroyed) {
        p.entry(window(1))->destroyed = 1;
        p.dead.insert(window(1));
      } else {
        p.silently_dead.insert(window(1));
      }
    };
    EXPECT_EQ(zel::two_phase_sync(p, host), 2) << c.why;
    std::vector<zel::WindowHandle> moved;
    for (const Call& call : p.of(Op::add)) {
      if (call.flags == 0x0314u) moved.push_back(call.hwnd);
    }
    EXPECT_EQ(moved.back(), window(2)) << c.why;
    EXPECT_EQ(p.entry(window(0))->dirty, 0) << c.why;
    EXPECT_EQ(p.entry(window(2))->dirty, 0) << c.why;
    EXPECT_EQ(zel::applied_of(*p.entry(window(2))), (Bounds{20, 0, 105, 100})) << c.why;
  }
}

TEST(SyncBatch, WindowsThatNoLongerExistAreLeftOutAndStayDirty) {
  RecordingSyncPlatform p;
  for (int i = 0; i < 3; ++i) add_dirty(p, i, 5);
  p.dead.insert(window(1));
  EXPECT_EQ(zel::apply_pending(p, host), 2);
  EXPECT_EQ(added_windows(p), (std::vector<zel::WindowHandle>{window(0), window(2)}));
  EXPECT_EQ(p.entry(window(1))->dirty, 1);
  p.set_in_size_move(1);
  p.set_bounds(window(0), {0, 0, 5, 5});
  EXPECT_EQ(zel::apply_pending(p, host), 1);
}

TEST(SyncBatch, HostNotInstalledMovesNothing) {
  RecordingSyncPlatform p;
  p.uninstall();
  EXPECT_EQ(zel::apply_pending(p, host), 0);
  EXPECT_EQ(zel::two_phase_sync(p, host), 0);
  EXPECT_TRUE(p.calls.empty());
}

// ---- position handlers that call back into the library during a commit ----------------------

TEST(SyncReentry, CommitCallbackChangesTheTable) {
  struct Case {
    const char* why;
    std::function<void(RecordingSyncPlatform&)> callback;
    int32_t count_after;
    std::vector<int> clean;  // children found clean with applied == target
    std::vector<int> dirty;
  };
  const Case cases[] = {
      {"removes the first child: the last moves into its slot",
       [](RecordingSyncPlatform& p) { p.remove(window(0)); }, 2, {1, 2}, {}},
      {"adds children: the table grows into new memory",
       [](RecordingSyncPlatform& p) {
         for (int i = 10; i < 40; ++i) p.add(window(i), {0, 0, 1, 1});
       },
       33, {0, 1, 2}, {}},
      {"gives a child a new target: it stays dirty",
       [](RecordingSyncPlatform& p) { p.set_bounds(window(1), {1, 1, 1, 1}); }, 3, {0, 2}, {1}},
  };
  for (bool two_phase : {false, true}) {
    for (const Case& c : cases) {
      RecordingSyncPlatform p(3);
      for (int i = 0; i < 3; ++i) add_dirty(p, i, 5);
      bool once = false;
      p.on_commit = [&] {
        if (once) return;
        once = true;
        c.callback(p);
      };
      EXPECT_EQ(two_phase ? zel::two_phase_sync(p, host) : zel::apply_pending(p, host), two_phase && c.count_after == 2 ? 2 : 3) << c.why;
      EXPECT_EQ(p.count(), c.count_after) << c.why;
      for (int i : c.clean) {
        EXPECT_EQ(p.entry(window(i))->dirty, 0) << c.why << " child " << i;
        EXPECT_EQ(zel::applied_of(*p.entry(window(i))), (Bounds{10 * i, 0, 105, 100})) << c.why << " child " << i;
      }
      for (int i : c.dirty) EXPECT_EQ(p.entry(window(i))->dirty, 1) << c.why << " child " << i;
    }
  }
}

TEST(SyncReentry, CommitCallbackUninstallsTheHost) {
  for (bool two_phase : {false, true}) {
    RecordingSyncPlatform p;
    for (int i = 0; i < 3; ++i) {
      add_dirty(p, i, 5);
      p.size[window(i)] = {0, 0, 100, 100};
    }
    p.on_commit = [&] { p.uninstall(); };
    const int32_t moved = two_phase ? zel::two_phase_sync(p, host) : zel::apply_pending(p, host);
    // The batched sync did move its three; the two-phase one stops before its second phase
    // but still removes its clips.
    EXPECT_EQ(moved, two_phase ? 0 : 3);
    EXPECT_EQ(p.commits, 1);
    EXPECT_EQ(p.of(Op::unclip).size(), p.of(Op::clip).size());
  }
}

TEST(SyncReentry, NestedSyncInsideACommitKeepsTheOuterPositioningAllowed) {
  RecordingSyncPlatform p;
  for (int i = 0; i < 2; ++i) add_dirty(p, i, 5);
  std::vector<bool> allowed;
  bool nested = false;
  p.on_commit = [&] {
    allowed.push_back(zel::library_positioning());
    if (nested) return;
    nested = true;
    p.set_bounds(window(0), {0, 0, 7, 7});
    // The outer sync has not recorded anything yet: both children are still dirty.
    EXPECT_EQ(zel::apply_pending(p, host), 2);
    // Back in the outer commit: its remaining moves are still the library's own.
    allowed.push_back(zel::library_positioning());
  };
  EXPECT_EQ(zel::apply_pending(p, host), 2);
  EXPECT_EQ(allowed, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(zel::in_batch_count(), 0);
  // The outer batch may have put child 0 back at its older target after the nested one
  // moved it: it stays dirty, and the next sync puts it where the host wants it.
  EXPECT_EQ(p.entry(window(0))->dirty, 1);
  EXPECT_EQ(p.entry(window(1))->dirty, 0);
  p.on_commit = nullptr;
  EXPECT_EQ(zel::apply_pending(p, host), 1);
  EXPECT_EQ(zel::applied_of(*p.entry(window(0))), (Bounds{0, 0, 7, 7}));
}

// ---- speed: no allocation, one commit per batch ----------------------------------------------

TEST(SyncCost, SixtyFourChildrenAllocateNothingAndCommitEachBatchOnce) {
  RecordingSyncPlatform p;
  for (int i = 0; i < 64; ++i) {
    add_dirty(p, i, 3);
    p.size[window(i)] = {0, 0, 100, 100};
  }
  p.calls.reserve(1024);
  allocations = 0;
  counting = true;
  const int32_t batched = zel::apply_pending(p, host);
  counting = false;
  EXPECT_EQ(batched, 64);
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(p.commits, 1);

  for (int i = 0; i < 64; ++i) p.set_bounds(window(i), {0, 0, 50, 50});
  p.calls.clear();
  counting = true;
  const int32_t two_phase = zel::two_phase_sync(p, host);
  counting = false;
  EXPECT_EQ(two_phase, 64);
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(p.commits, 3);
  EXPECT_EQ(p.of(Op::begin).size(), 2u);
}

TEST(SyncCost, SeventyChildrenInTwoRoundsAllocateNothing) {
  RecordingSyncPlatform p;
  for (int i = 0; i < 70; ++i) {
    add_dirty(p, i, 3);
    p.size[window(i)] = {0, 0, 100, 100};
  }
  p.calls.reserve(1024);
  allocations = 0;
  counting = true;
  const int32_t moved = zel::two_phase_sync(p, host);
  counting = false;
  EXPECT_EQ(moved, 70);
  EXPECT_EQ(allocations.load(), 0);
}

// ---- a sync racing the host's thread --------------------------------------------------------

TEST(SyncRace, SyncsRaceAdditionsAndRemovalsFromAnotherThread) {
  RecordingSyncPlatform p(1);
  p.record = false;
  std::atomic<bool> stop{false};
  std::atomic<int> syncs{0};
  std::thread host_thread([&] {
    // Start only once the syncs run, so the two threads really overlap.
    while (syncs.load() == 0) std::this_thread::yield();
    for (int round = 0; round < 3000; ++round) {
      std::lock_guard<std::mutex> lock(p.mutex());
      const int i = round % 40;
      if (p.entry(window(i)) != nullptr && round % 3 == 0) {
        p.remove(window(i));
      } else if (p.entry(window(i)) == nullptr) {
        p.add(window(i), {0, 0, 10, 10});
      }
      p.set_bounds(window(i), {round, 0, 10 + round % 7, 10});
      if (round % 500 == 499) {
        p.uninstall();
        p.install(1);
      }
    }
    stop = true;
  });
  while (!stop.load()) {
    zel::apply_pending(p, host);
    zel::two_phase_sync(p, host);
    ++syncs;
  }
  host_thread.join();
  EXPECT_EQ(p.calls_under_lock, 0);
  EXPECT_EQ(zel::in_batch_count(), 0);
}

}  // namespace
