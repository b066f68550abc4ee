// Tables for the platform-free decisions of the browser windows' visibility, painting and
// input: swap lists, key and activation routing, the visibility filter, resize reports and
// the brush cache.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <thread>
#include <vector>

#include "brush_cache.h"
#include "class_brushes.h"
#include "key_routing.h"
#include "swap_list.h"
#include "table_walk.h"
#include "visibility_decision.h"

namespace zel {
namespace {

// Turns a small integer into a fake handle, so cases can name windows and brushes 1, 2, 3 and
// compare them without creating anything real.
void* handle(uintptr_t value) { return reinterpret_cast<void*>(value); }

// --- swap lists -----------------------------------------------------------------------------

struct BatchSizeCase {
  const char* why;
  // False passes a null hide list while hide_count is still passed, so the cases show whether a
  // count without its list is counted.
  bool has_hide;
  int32_t hide_count;
  bool has_show;
  int32_t show_count;
  int32_t expected;
};

// The cases require the counts of present lists to be summed, a missing list's count to be
// ignored, and the sum to be clamped into [0, INT32_MAX]. For example, -5 + 3 = -2 gives 0, -1 + 5
// gives 4, INT32_MAX + 1 gives INT32_MAX, and INT32_MIN + INT32_MIN gives 0 instead of wrapping.
TEST(SwapBatchSize, CountsBothListsWithoutOverflow) {
  const BatchSizeCase cases[] = {
      {"both lists", true, 2, true, 3, 5},
      {"no hide list: its count is ignored", false, 7, true, 2, 2},
      {"no show list: its count is ignored", true, 1, false, 9, 1},
      {"both counts 0: nothing to do", true, 0, true, 0, 0},
      {"no lists at all", false, 4, false, 4, 0},
      {"a negative count pulls the sum to nothing", true, -5, true, 3, 0},
      {"a negative count is summed as given", true, -1, true, 5, 4},
      {"two huge counts do not wrap to a negative size", true, INT32_MAX, true, INT32_MAX, INT32_MAX},
      {"huge plus one is capped", true, INT32_MAX, true, 1, INT32_MAX},
      {"two very negative counts do not wrap to a positive size", true, INT32_MIN, true, INT32_MIN, 0},
  };
  // Only stands in as a non-null pointer for a present list; each count comes from the case.
  int dummy = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(swap_batch_size(c.has_hide ? &dummy : nullptr, c.hide_count, c.has_show ? &dummy : nullptr,
                              c.show_count),
              c.expected)
        << c.why;
  }
}

struct SwapCase {
  const char* why;
  std::vector<void*> hide;  // empty with has_hide false: a null list
  bool has_hide;
  std::vector<void*> show;
  bool has_show;
  std::vector<SwapMove> expected;
};

// Compares every field the tables set, because the target geometry, the flags and at_target are
// all part of the decision under test.
bool same(const SwapMove& a, const SwapMove& b) {
  return a.hwnd == b.hwnd && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
         a.flags == b.flags && a.at_target == b.at_target;
}

// The cases require every show to come before every hide, each list to keep its own order, and
// null handles to be dropped. A show uses the first registration of its window, but only when that
// registration has a positive width; otherwise, as for handle 2 with width 0 or unregistered
// handle 9, it gets show_only with zero geometry.
TEST(SwapMoves, ShowsFirstThenHidesEachInListOrder) {
  // Registered: 1 at (10, 20, 300, 200); 2 with no width yet; 3 twice, the first match wins.
  const SwapTarget children[] = {
      {handle(1), 10, 20, 300, 200}, {handle(2), 5, 5, 0, 100}, {handle(3), 1, 2, 30, 40}, {handle(3), 9, 9, 90, 90},
  };
  // Handle 1's registration (10, 20, 300, 200) is copied into the move, marked at_target, with the
  // flags that move and size.
  const SwapMove show1 = {handle(1), 10, 20, 300, 200, swap_flags::show_at_target, true};
  // Handle 2 is registered but with width 0, so it gets the same zero, show_only move as an
  // unregistered window.
  const SwapMove show2 = {handle(2), 0, 0, 0, 0, swap_flags::show_only, false};
  // Handle 3 has two registrations; only the first, (1, 2, 30, 40), is used.
  const SwapMove show3 = {handle(3), 1, 2, 30, 40, swap_flags::show_at_target, true};
  const SwapMove show9 = {handle(9), 0, 0, 0, 0, swap_flags::show_only, false};
  // Every hide carries zero geometry and the hide flags, whatever its registration.
  auto hide = [](uintptr_t h) { return SwapMove{handle(h), 0, 0, 0, 0, swap_flags::hide, false}; };

  const SwapCase cases[] = {
      {"show one, hide one: the show comes first in the batch", {handle(2)}, true, {handle(1)}, true,
       {show1, hide(2)}},
      {"no hide list: only shows", {}, false, {handle(1), handle(3)}, true, {show1, show3}},
      {"no show list: only hides", {handle(1), handle(3)}, true, {}, false, {hide(1), hide(3)}},
      {"a registered child without a positive target is shown in place", {}, false, {handle(2)}, true, {show2}},
      {"an unregistered window is shown in place", {}, false, {handle(9)}, true, {show9}},
      {"the first matching entry gives the target", {}, false, {handle(3)}, true, {show3}},
      {"null handles are skipped in both lists", {nullptr, handle(2), nullptr}, true, {nullptr, handle(1)}, true,
       {show1, hide(2)}},
      {"list order is kept", {handle(3), handle(1)}, true, {handle(9), handle(2)}, true,
       {show9, show2, hide(3), hide(1)}},
  };
  for (const auto& c : cases) {
    // The count 4 passes the whole registration table, including handle 3's second entry. A
    // missing list is passed as null with the size of an empty vector, that is 0.
    const auto moves = build_swap_moves(c.has_hide ? const_cast<void* const*>(c.hide.data()) : nullptr,
                                        static_cast<int32_t>(c.hide.size()),
                                        c.has_show ? const_cast<void* const*>(c.show.data()) : nullptr,
                                        static_cast<int32_t>(c.show.size()), children, 4);
    // ASSERT ends this test on a length mismatch, so the loop below never reads past the expected
    // moves.
    ASSERT_EQ(moves.size(), c.expected.size()) << c.why;
    for (size_t i = 0; i < moves.size(); ++i) EXPECT_TRUE(same(moves[i], c.expected[i])) << c.why << ", move " << i;
  }
}

TEST(SwapCounts, ANegativeCountIsRefusedWhateverTheLists) {
  const struct {
    const char* why;
    int32_t hide_count;
    int32_t show_count;
    bool refused;
  } cases[] = {
      {"both counts given", 2, 3, false},
      {"nothing to do", 0, 0, false},
      {"negative hide count", -1, 3, true},
      {"negative show count", 3, -1, true},
      {"the smallest count", INT32_MIN, 0, true},
  };
  // Refusal depends only on the two counts: either one negative refuses, while zero or positive
  // does not.
  for (const auto& c : cases) EXPECT_EQ(swap_counts_refused(c.hide_count, c.show_count), c.refused) << c.why;
}

TEST(SwapMoves, NegativeCountsReadAsEmptyLists) {
  void* list[] = {handle(1)};
  // Even with a non-null list holding a real handle, counts of -1 and INT32_MIN yield no moves,
  // and no registration table is needed for that.
  EXPECT_TRUE(build_swap_moves(list, -1, list, INT32_MIN, nullptr, 0).empty());
}

TEST(SwapFlags, AreTheWin32Combinations) {
  // SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER, then with
  // SWP_NOSIZE | SWP_NOMOVE; the hide adds SWP_NOREDRAW, SWP_HIDEWINDOW, SWP_NOCOPYBITS and
  // SWP_DEFERERASE and drops the show.
  EXPECT_EQ(swap_flags::show_at_target, 0x0004u | 0x0010u | 0x0040u | 0x0200u);
  // The only difference from show_at_target is 0x0001 | 0x0002, so a window without a target keeps
  // its current place and size.
  EXPECT_EQ(swap_flags::show_only, swap_flags::show_at_target | 0x0001u | 0x0002u);
  // The 0x0040 bit of the shows is absent here, and 0x0001 | 0x0002 are present, so the zero
  // geometry of a hide is never applied.
  EXPECT_EQ(swap_flags::hide, 0x0001u | 0x0002u | 0x0004u | 0x0008u | 0x0010u | 0x0080u | 0x0100u | 0x0200u | 0x2000u);
}

// --- key and activation routing ---------------------------------------------------------

struct RouteCase {
  const char* why;
  uint32_t message;
  uint64_t wparam;
  // Whether a text field has the focus; every case without it expects pass_on.
  bool text_focused;
  // Whether the window's top-level window is another window; false means the window is its own
  // root.
  bool root_differs;
  InputAction expected;
};

// With text focus, activation is refused and focus is handed on. Key downs and ups are forwarded
// to the root only when it is another window, which avoids sending a root's keys back to itself.
// Characters are swallowed whatever the root, while dead characters pass on.
TEST(KeyRouting, TextFocusRefusesActivationAndForwardsKeys) {
  using namespace input_message;
  // Activation reads only the low 16 bits of wparam: 0x10001 has low word 1 and is refused, while
  // 0x10000 has low word 0 and passes as a deactivation.
  const RouteCase cases[] = {
      {"activation is refused", activate, 1, true, true, InputAction::refuse},
      {"click activation is refused", activate, 2, true, true, InputAction::refuse},
      {"activation is read from the low word only", activate, 0x10001, true, true, InputAction::refuse},
      {"deactivation reaches the browser", activate, 0, true, true, InputAction::pass_on},
      {"deactivation with a high word set still reaches it", activate, 0x10000, true, true, InputAction::pass_on},
      {"the focus is refused and handed on", set_focus, 0, true, true, InputAction::refuse_and_hand_focus},
      {"a click does not activate", mouse_activate, 0, true, true, InputAction::no_activate},
      {"key down goes to the top-level window", key_down, 'A', true, true, InputAction::forward_to_root},
      {"key up goes to the top-level window", key_up, 'A', true, true, InputAction::forward_to_root},
      {"system key down goes there too", sys_key_down, 0x12, true, true, InputAction::forward_to_root},
      {"system key up goes there too", sys_key_up, 0x12, true, true, InputAction::forward_to_root},
      {"a top-level window keeps its own keys: no loop", key_down, 'A', true, false, InputAction::pass_on},
      {"a top-level window keeps its own key ups", sys_key_up, 'A', true, false, InputAction::pass_on},
      {"characters are swallowed", character, 'a', true, true, InputAction::swallow},
      {"characters are swallowed without a root too", character, 'a', true, false, InputAction::swallow},
      {"system characters are swallowed", sys_character, 'a', true, true, InputAction::swallow},
      {"dead characters reach the browser", dead_character, '^', true, true, InputAction::pass_on},
      {"system dead characters reach the browser", sys_dead_character, '^', true, true, InputAction::pass_on},
      {"other messages pass", 0x0200, 0, true, true, InputAction::pass_on},
      {"without text focus: activation passes", activate, 1, false, true, InputAction::pass_on},
      {"without text focus: focus passes", set_focus, 0, false, true, InputAction::pass_on},
      {"without text focus: click activation passes", mouse_activate, 0, false, true, InputAction::pass_on},
      {"without text focus: keys pass", key_down, 'A', false, true, InputAction::pass_on},
      {"without text focus: characters pass", character, 'a', false, true, InputAction::pass_on},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(route_input(c.message, c.wparam, c.text_focused, c.root_differs), c.expected) << c.why;
  }
}

// --- visibility filter and resize reports ------------------------------------------------

struct ShowFilterCase {
  const char* why;
  uint32_t flags;
  // Whether the request comes from the library's own swap batch.
  bool in_batch;
  // Whether the child is marked hidden by the library.
  bool hidden;
  uint32_t expected;
};

// From 0x0043 to 0x0003 only the 0x0040 bit is cleared, and only for a request from outside a
// batch on a child marked hidden. Requests without 0x0040, such as 0x0003 or 0x0083, come back
// unchanged.
TEST(VisibilityFilter, OnlyTheLibraryShowsAChildMarkedHidden) {
  const ShowFilterCase cases[] = {
      {"an outside show of a hidden child loses the show", 0x0043, false, true, 0x0003},
      {"the library's own batch keeps it", 0x0043, true, true, 0x0043},
      {"a child not marked hidden keeps it", 0x0043, false, false, 0x0043},
      {"a request without a show is untouched", 0x0003, false, true, 0x0003},
      {"a hide is untouched", 0x0083, false, true, 0x0083},
  };
  for (const auto& c : cases) EXPECT_EQ(filter_outside_show(c.flags, c.in_batch, c.hidden), c.expected) << c.why;
}

TEST(VisibilityFilter, HidesDarkenShowsDoNot) {
  // A show-window wparam of 0 darkens and 1 does not.
  EXPECT_TRUE(darkens_on_show_window(0));
  EXPECT_FALSE(darkens_on_show_window(1));
  // 0x0083 darkens and 0x0043 does not; the two differ only in 0x0080 versus 0x0040.
  EXPECT_TRUE(darkens_on_position_change(0x0083));
  EXPECT_FALSE(darkens_on_position_change(0x0043));
}

struct ReportCase {
  const char* why;
  // Whether the message is a position change, whether the window is a registered child, and
  // whether a WINDOWPOS came with it.
  bool pos_changed, managed, has_pos;
  uint32_t flags;
  bool drag;
  ResizeReport expected;
};

// A report needs all four conditions: a position-changed message, a registered child, a WINDOWPOS,
// and flags lacking 0x0001 (0x0014 reports, 0x0015 does not). Drag mode then turns report_now into
// hold_back.
TEST(ResizeReports, OnlySizeChangesOfRegisteredChildren) {
  const ReportCase cases[] = {
      {"a size change is reported at once", true, true, true, 0x0014, false, ResizeReport::report_now},
      {"in drag mode it is held back", true, true, true, 0x0014, true, ResizeReport::hold_back},
      {"a move without a size change is not", true, true, true, 0x0015, false, ResizeReport::none},
      {"a window inside a child is not", true, false, true, 0x0014, false, ResizeReport::none},
      {"no WINDOWPOS, no report", true, true, false, 0x0014, false, ResizeReport::none},
      {"other messages are not", false, true, true, 0x0014, false, ResizeReport::none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resize_report_decision(c.pos_changed, c.managed, c.has_pos, c.flags, c.drag), c.expected) << c.why;
  }
}

// --- brush cache ----------------------------------------------------------------------------

std::atomic<int> created{0};
// Atomic because the threads test creates brushes concurrently. These counters are shared by all
// tests, so each test resets the ones it checks.
std::atomic<int> deleted{0};
// Gives each colour a fixed fake handle, 0x100000 plus the colour, so a test can tell which colour
// a brush was made for.
void* counting_creator(uint32_t colour) {
  created.fetch_add(1);
  return handle(0x100000 + colour);
}
// Makes every creation fail with null while still counting the attempt.
void* failing_creator(uint32_t) {
  created.fetch_add(1);
  return nullptr;
}
// Only counts deletions; the fake handles point at nothing.
void counting_deleter(void*) { deleted.fetch_add(1); }

// colour_from_channels(i % 3, 0, 0) yields colours 0, 1 and 2, since red is the low byte. So 10000
// take and give_back pairs must create just 3 brushes, each recent colour's brush being reused.
TEST(BrushCache, ARepeatedColourGetsTheSameBrush) {
  created = 0;
  BrushCache cache(counting_creator, counting_deleter);
  for (int i = 0; i < 10000; ++i) {
    void* brush = cache.take(colour_from_channels(i % 3, 0, 0));
    EXPECT_EQ(brush, handle(0x100000 + static_cast<uint32_t>(i % 3)));
    cache.give_back(brush);
  }
  EXPECT_EQ(created.load(), 3);
}

// A null result is not remembered: the second take of the same colour calls the creator again,
// making 2 creations.
TEST(BrushCache, AFailedCreationIsTriedAgain) {
  created = 0;
  BrushCache cache(failing_creator, counting_deleter);
  EXPECT_EQ(cache.take(0x123456), nullptr);
  EXPECT_EQ(cache.take(0x123456), nullptr);
  EXPECT_EQ(created.load(), 2);
}

// Four threads each take colours 0 to 49 forty times and never give a brush back. Exactly 50
// creations means concurrent takes of one colour end up with one brush.
TEST(BrushCache, ThreadsAskingForTheSameColoursShareTheBrushes) {
  created = 0;
  BrushCache cache(counting_creator, counting_deleter);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&cache] {
      for (int i = 0; i < 2000; ++i) cache.take(static_cast<uint32_t>(i % 50));  // all held
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(created.load(), 50);
}

// Each of 100000 colours is taken once. The first give_back(nullptr) is ignored, as the handles
// test shows.
TEST(BrushCache, AnimatedColoursKeepABoundedNumberAlive) {
  created = 0;
  deleted = 0;
  BrushCache cache(counting_creator, counting_deleter);
  // A fill colour that changes on every frame: the current brush is held, the old one given back.
  void* current = nullptr;
  size_t most = 0;
  for (uint32_t i = 0; i < 100000; ++i) {
    void* next = cache.take(i);
    cache.give_back(current);
    current = next;
    if (cache.alive() > most) most = cache.alive();
  }
  // The peak of alive brushes is the held one plus at most recent_colours others.
  EXPECT_LE(most, BrushCache::recent_colours + 1);
  // Created minus deleted must equal alive(), so brushes leave the count only through the deleter.
  EXPECT_EQ(created.load() - deleted.load(), static_cast<int>(cache.alive()));
}

// The brush stays alive exactly while its takes outnumber its give-backs; extra give-backs simply
// leave it gone.
TEST(BrushCache, ABrushStillHeldIsNeverDeleted) {
  struct Case {
    const char* why;
    int holders;      // takes of the colour
    int given_back;   // give-backs of its brush
    bool alive_after; // after 100 other colours went through the cache
  };
  const Case cases[] = {
      {"held by a class background", 1, 0, true},
      {"held twice, given back once", 2, 1, true},
      {"given back by its only holder", 1, 1, false},
      {"given back more often than taken", 1, 3, false},
  };
  for (const Case& c : cases) {
    created = 0;
    deleted = 0;
    BrushCache cache(counting_creator, counting_deleter);
    void* brush = nullptr;
    for (int i = 0; i < c.holders; ++i) brush = cache.take(0xABCDEF);
    for (int i = 0; i < c.given_back; ++i) cache.give_back(brush);
    // Sends 100 other colours through, each given back at once, so a brush that is only kept as
    // recent is pushed out.
    for (uint32_t other = 1; other <= 100; ++other) cache.give_back(cache.take(other));
    // Taking the colour again creates no brush exactly when the old one is alive.
    const int before = created.load();
    // The handle matches in every case because counting_creator maps 0xABCDEF to the same value
    // each time; only the creation count below tells a kept brush from a new one.
    EXPECT_EQ(cache.take(0xABCDEF), brush) << c.why;
    EXPECT_EQ(created.load() == before, c.alive_after) << c.why;
  }
}

// Neither a null handle nor a handle the cache never created causes a deletion or counts as alive.
TEST(BrushCache, HandlesItDidNotMakeAreIgnored) {
  deleted = 0;
  BrushCache cache(counting_creator, counting_deleter);
  cache.give_back(nullptr);
  cache.give_back(handle(0x42));  // a class's own background brush
  EXPECT_EQ(deleted.load(), 0);
  EXPECT_EQ(cache.alive(), 0u);
}

// Class backgrounds: a brush of each class's own, deleted only when the library takes it back
// from the class it made it for.
TEST(ClassBrushes, OnlyTheLibrarysOwnBrushForTheClassIsGivenBackToDelete) {
  // Four ints give four distinct addresses to act as brush handles; their values are never read.
  int brushes[4] = {};
  void* const app = &brushes[0];  // the class's own, from its registration
  void* const first = &brushes[1];
  void* const second = &brushes[2];
  void* const other = &brushes[3];
  const struct {
    const char* why;
    uintptr_t key;
    // The class's background brush before this step.
    void* previous;
    uint32_t previous_colour;
    // The library's new brush for the class.
    void* made;
    uint32_t colour;
    // What replace must return for deletion, or null.
    void* deleted;
  } steps[] = {
      {"the class's own brush is its owner's", 1, app, 0x111111, first, 0x222222, nullptr},
      {"the library's brush it replaces is deleted", 1, first, 0x222222, second, 0x333333, first},
      {"another class never gives back this class's brush", 2, second, 0x333333, other, 0x333333, nullptr},
      {"a handle that came back for another brush (other colour) is not ours", 1, second, 0x444444, first, 0x555555,
       nullptr},
  };
  // The steps run in order on one empty record. The second step gets first back because the first
  // step recorded it for class 1 with 0x222222. The third gets null because second was recorded
  // for class 1, not 2, and the fourth because second was recorded with 0x333333, not 0x444444.
  zel::ClassBrushes record;
  for (const auto& s : steps) {
    EXPECT_EQ(record.replace(s.key, s.previous, s.previous_colour, s.made, s.colour), s.deleted) << s.why;
  }
  // After the last step, class 1's record is first with 0x555555, and has matches only that exact
  // key, handle and colour.
  EXPECT_TRUE(record.has(1, first, 0x555555));
  EXPECT_FALSE(record.has(1, first, 0x222222)) << "another colour";
  EXPECT_FALSE(record.has(1, second, 0x555555)) << "the class's background is no longer the library's";
  EXPECT_FALSE(record.has(3, first, 0x555555)) << "a class the library never gave a brush";
}

TEST(ClassBrushes, BrushesOfClassesThatWentAreForgottenAsTheRecordGrows) {
  std::vector<int> brushes(200);
  zel::ClassBrushes record;
  int asked = 0;
  // Classes 0 to 63 went (the system deleted their brushes); the others are alive.
  const auto alive = [&](void* brush) {
    ++asked;
    // A brush counts as alive when its index in brushes is 64 or more, so keys 0 to 63 are the
    // classes that went.
    return static_cast<int*>(brush) - brushes.data() >= 64;
  };
  for (uintptr_t key = 0; key < 200; ++key) {
    // A null previous brush with colour 0 gives nothing to delete; each key records its own brush
    // with colour 1.
    record.replace(key, nullptr, 0, &brushes[key], 1);
    record.prune_if_grown(alive);
  }
  // 200 - 64 = 136 entries at most are left, so by the end no entry of a class that went can
  // remain.
  EXPECT_LE(record.size(), 200u - 64u);
  // Pruning on every insert would ask about 1 + 2 + ... + 200 = 20100 times; staying under 400
  // shows that pruning waits for growth.
  EXPECT_LT(asked, 2 * 200) << "each pruning waits for the record to double";
}

struct ColourCase {
  const char* why;
  int32_t red, green, blue;
  uint32_t expected;
};

// Each channel keeps its low byte and is packed red, green, blue from the lowest byte up. So 300 &
// 0xFF = 44 = 0x2C, -1 gives 0xFF, and blue 255 gives 0x00FF0000; the top byte stays 0.
TEST(Colour, BuiltFromTheLowBytes) {
  const ColourCase cases[] = {
      {"the default fill", 30, 30, 30, 0x001E1E1E},
      {"red 300 keeps 44", 300, 0, 0, 0x0000002C},
      {"blue lands in the third byte", 0, 0, 255, 0x00FF0000},
      {"negative channels keep their low byte", -1, 0, 0, 0x000000FF},
  };
  for (const auto& c : cases) EXPECT_EQ(colour_from_channels(c.red, c.green, c.blue), c.expected) << c.why;
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// --- walking a table that changes between steps -----------------------------------------

WindowHandle window_of(uintptr_t value) { return reinterpret_cast<WindowHandle>(value); }

// Every other field is zeroed; hwnd 0 gives a null window, which both walks skip.
EmeChild entry(uintptr_t hwnd, int32_t pending = 0) {
  EmeChild c{};
  c.hwnd = window_of(hwnd);
  c.resize_pending = pending;
  return c;
}

struct WalkCase {
  const char* why;
  std::vector<EmeChild> table;
  // Windows already handled before this step of the walk.
  std::vector<uintptr_t> done;
  std::vector<uintptr_t> expected;
};

// Converts handles back to integers so results compare directly with the expected lists.
std::vector<uintptr_t> values(const std::vector<WindowHandle>& windows) {
  std::vector<uintptr_t> out;
  for (WindowHandle w : windows) out.push_back(reinterpret_cast<uintptr_t>(w));
  return out;
}

// The cases require each non-null window not yet in done, in table order, judged by what the table
// holds now rather than by slot. So window 3, moved into slot 0 after 1 was removed, is still
// returned, and an appended window 9 is reached.
TEST(TableWalk, UnvisitedWindowsInTableOrder) {
  const WalkCase cases[] = {
      {"nothing done: all of them", {entry(1), entry(2)}, {}, {1, 2}},
      {"the first done: the second", {entry(1), entry(2)}, {1}, {2}},
      {"all done: none", {entry(1), entry(2)}, {1, 2}, {}},
      {"a removal moved the last entry into a handled slot: it is not skipped", {entry(3), entry(2)}, {1, 2}, {3}},
      {"an entry added meanwhile is reached", {entry(1), entry(2), entry(9)}, {1, 2}, {9}},
      {"null windows are skipped", {entry(0), entry(2)}, {}, {2}},
      {"an empty table", {}, {}, {}},
  };
  for (const auto& c : cases) {
    // Rebuilt from the case's integers for each case, so no visited window carries over between
    // cases.
    std::unordered_set<WindowHandle> done;
    for (uintptr_t h : c.done) done.insert(window_of(h));
    EXPECT_EQ(values(unvisited_windows(c.table.data(), static_cast<int32_t>(c.table.size()), done)), c.expected)
        << c.why;
  }
}

// Lists, in table order, the non-null windows with a nonzero resize_pending; this walk takes no
// visited set, so done stays empty.
TEST(TableWalk, PendingReportsInTableOrder) {
  const WalkCase cases[] = {
      {"the pending entries", {entry(1), entry(2, 1), entry(3, 1)}, {}, {2, 3}},
      {"none pending", {entry(1), entry(2)}, {}, {}},
      {"a pending entry without a window is never reported", {entry(0, 1), entry(2, 1)}, {}, {2}},
      {"an empty table", {}, {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(values(pending_report_windows(c.table.data(), static_cast<int32_t>(c.table.size()))), c.expected)
        << c.why;
  }
}

}  // namespace
}  // namespace zel
