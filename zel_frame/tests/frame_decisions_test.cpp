// Tables for the frame's platform-free decisions, with the worked numbers of a 1000-pixel
// window, a 1920x1080 monitor and 96/144/192 DPI.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>

#include "client_mouse.h"
#include "client_rect_decision.h"
#include "frame_layout.h"
#include "hit_test_decision.h"
#include "min_max_decision.h"
#include "to_logical.h"
#include "window_menu_states.h"

namespace zel {
namespace {

// --- to_logical -------------------------------------------------------------------------

struct ToLogicalCase {
  const char* why;
  int32_t pixels;
  int32_t dpi;
  int32_t expected;
};

// Each case expects pixels × 96 / dpi, rounded to nearest with exact halves toward negative
// infinity. For example, 70 px at 144 DPI is 46.67, giving 47; 3 px at 192 DPI is 1.5, giving 1;
// and -3 px is -1.5, giving -2. INT32_MAX × 96 lies past the int32 range, and the result clamps to
// INT32_MAX.
TEST(ToLogical, RoundsToNearestWithHalvesDown) {
  const ToLogicalCase cases[] = {
      {"96 DPI is the identity", 37, 96, 37},
      {"96 DPI keeps zero", 0, 96, 0},
      {"192 DPI: 1.5 rounds down", 3, 192, 1},
      {"192 DPI: 2.5 rounds down", 5, 192, 2},
      {"192 DPI: exact", 4, 192, 2},
      {"144 DPI: 69 px are 46 units", 69, 144, 46},
      {"144 DPI: 70 px are 46.67, nearest 47", 70, 144, 47},
      {"144 DPI: 1 px is 0.67, nearest 1", 1, 144, 1},
      {"192 DPI: negative half rounds down too", -3, 192, -2},
      {"120 DPI: 10 px are 8 units", 10, 120, 8},
      {"huge offsets clamp high", INT32_MAX, 1, INT32_MAX},
      {"huge negative offsets clamp low", INT32_MIN, 1, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(to_logical(c.pixels, c.dpi), c.expected) << c.why;
}

// --- hit test -----------------------------------------------------------------------------

constexpr uint32_t thick_style = 0x14CF0000;  // overlapped window: caption, thick frame, boxes
constexpr uint32_t maximized_style = 0x01000000;  // WS_MAXIMIZE

// Sets a 32-unit caption and, when asked, a close rectangle over the last 46 units of the
// 1000-wide top row; all other rectangles stay unset.
FrameLayout close_button_layout(bool with_close) {
  FrameLayout layout{};
  layout.caption_height = 32;
  if (with_close) layout.close_rect = {954, 0, 1000, 32};
  return layout;
}

// Takes the point relative to the window's top-left. The window sits at (200, 100), so a decision
// that mixed screen and window coordinates would fail. The thickness is 8 px at 96 DPI, and there
// is no caption test.
HitTestFacts facts_at(int32_t x, int32_t y) {
  HitTestFacts f{};
  f.window = {200, 100, 1200, 700};  // 1000 pixels wide, away from the screen origin
  f.point = {200 + x, 100 + y};
  f.style = thick_style;
  f.dpi = 96;
  f.thickness = 8;
  f.layout = close_button_layout(true);
  f.has_caption_test = false;
  return f;
}

// Runs the two-step decision like the window procedure: asks the caption test only when told.
struct HitRun {
  int32_t code;
  // 0 or 1: whether the caption test was consulted.
  int caption_asks;
  // The logical, window-relative point handed to the caption test.
  Point asked_at;
};

// When ask_caption is false, the code from decide_hit_test is final. Otherwise caption_answer
// stands in for the caption test's reply and is mapped by hit_code_for_caption_answer.
HitRun run_hit_test(const HitTestFacts& facts, int32_t caption_answer) {
  HitRun run{0, 0, {0, 0}};
  const HitTestDecision d = decide_hit_test(facts);
  if (!d.ask_caption) {
    run.code = d.code;
    return run;
  }
  run.caption_asks = 1;
  run.asked_at = {d.logical_x, d.logical_y};
  run.code = hit_code_for_caption_answer(caption_answer);
  return run;
}

struct HitCase {
  const char* why;
  int32_t x, y;  // physical pixels from the window rectangle's top-left
  uint32_t style;
  bool with_close;
  int32_t expected;
};

// For a window 1000 px wide with thickness 8, the corner band is x < 16 (2 × 8), the top-right
// corner starts at 1000 - 16 = 984, the top band is y < 8 and the caption band is y < 32.
// Rectangles are half-open and win over the border band. A style without a thick frame, or a
// maximized one, turns the border band into caption.
TEST(HitTest, GridAt96Dpi) {
  const HitCase cases[] = {
      {"close rectangle wins over the top-right border band", 990, 3, thick_style, true, hit::close},
      {"top-left corner band", 5, 3, thick_style, true, hit::top_left},
      {"corner band is twice the thickness wide", 15, 3, thick_style, true, hit::top_left},
      {"top band past the corner", 16, 3, thick_style, true, hit::top},
      {"inside the close rectangle, in the band", 984, 3, thick_style, true, hit::close},
      {"same point without a close rectangle is the top-right corner", 984, 3, thick_style, false, hit::top_right},
      {"top-right band starts at width minus twice the thickness", 983, 3, thick_style, false, hit::top},
      {"band ends at the thickness", 16, 8, thick_style, true, hit::caption},
      {"caption band without a caption test", 500, 20, thick_style, true, hit::caption},
      {"last caption row", 500, 31, thick_style, true, hit::caption},
      {"below the caption band", 500, 40, thick_style, true, hit::client},
      {"first row below the caption band", 500, 32, thick_style, true, hit::client},
      {"no thick frame: the top band is caption", 16, 3, thick_style & ~style::thick_frame, true, hit::caption},
      {"no thick frame: corner is caption too", 5, 3, thick_style & ~style::thick_frame, true, hit::caption},
      {"close rectangle is half-open on the right", 1000, 10, thick_style, true, hit::caption},
      {"close rectangle starts at its left edge", 954, 10, thick_style, true, hit::close},
      {"left of the close rectangle", 953, 10, thick_style, true, hit::caption},
      // A maximized window sits on the work area: its top band is the screen's top row,
      // where the system refuses to size it, so the band is caption like the rest.
      {"maximized: the top band is caption", 16, 3, thick_style | maximized_style, true, hit::caption},
      {"maximized: the top-left corner is caption", 5, 3, thick_style | maximized_style, true, hit::caption},
      {"maximized: the top-right corner is caption", 984, 3, thick_style | maximized_style, false, hit::caption},
      {"maximized: the close rectangle still wins", 990, 3, thick_style | maximized_style, true, hit::close},
  };
  for (const auto& c : cases) {
    HitTestFacts f = facts_at(c.x, c.y);
    f.style = c.style;
    f.layout = close_button_layout(c.with_close);
    // facts_at leaves has_caption_test false, so the answer 1 is never consulted here and the free
    // caption band gives caption.
    EXPECT_EQ(run_hit_test(f, 1).code, c.expected) << c.why;
  }
}

// The system menu rectangle touches the (0, 0) corner yet still answers sysmenu there, so button
// rectangles are checked before the top-left band.
TEST(HitTest, EachButtonRectangleAnswersItsCode) {
  FrameLayout layout{};
  layout.caption_height = 32;
  layout.sysmenu_rect = {0, 0, 46, 32};  // touches the corner: still tested
  layout.minimize_rect = {800, 0, 850, 32};
  layout.maximize_rect = {850, 0, 900, 32};
  layout.close_rect = {900, 0, 950, 32};
  const struct {
    const char* why;
    int32_t x, y, expected;
  } cases[] = {
      {"rectangle at (0,0) matches the origin", 0, 0, hit::sysmenu},
      {"system menu", 20, 20, hit::sysmenu},
      {"minimize", 820, 20, hit::min_button},
      {"maximize", 870, 20, hit::max_button},
      {"close", 949, 31, hit::close},
      {"between buttons and border band: caption", 500, 20, hit::caption},
  };
  for (const auto& c : cases) {
    HitTestFacts f = facts_at(c.x, c.y);
    f.layout = layout;
    EXPECT_EQ(run_hit_test(f, 1).code, c.expected) << c.why;
  }
}

// With all four rectangles equal, clearing them one at a time shows the order: system menu,
// minimize, maximize, close. A cleared rectangle {} counts as unset.
TEST(HitTest, OverlappingRectanglesAnswerInFixedOrder) {
  FrameLayout layout{};
  layout.sysmenu_rect = {0, 0, 100, 100};
  layout.minimize_rect = {0, 0, 100, 100};
  layout.maximize_rect = {0, 0, 100, 100};
  layout.close_rect = {0, 0, 100, 100};
  HitTestFacts f = facts_at(50, 50);
  f.layout = layout;
  EXPECT_EQ(run_hit_test(f, 1).code, hit::sysmenu);
  f.layout.sysmenu_rect = {};
  EXPECT_EQ(run_hit_test(f, 1).code, hit::min_button);
  f.layout.minimize_rect = {};
  EXPECT_EQ(run_hit_test(f, 1).code, hit::max_button);
  f.layout.maximize_rect = {};
  EXPECT_EQ(run_hit_test(f, 1).code, hit::close);
}

// All three points lie at y ≥ 8, past the top band. With caption height 0 and no rectangles they
// are client, even (0, 20) at the left edge.
TEST(HitTest, NothingIsCaptionBeforeTheFirstLayout) {
  for (const Point p : {Point{500, 10}, Point{0, 20}, Point{999, 599}}) {
    HitTestFacts f = facts_at(p.x, p.y);
    f.layout = FrameLayout{};
    EXPECT_EQ(run_hit_test(f, 1).code, hit::client) << p.x << "," << p.y;
  }
}

// The caption test is consulted only for a point in the caption band that is outside every
// rectangle and the border band. A zero answer gives client, and any nonzero answer gives caption.
TEST(HitTest, CaptionTestIsAskedOnlyInsideTheFreeCaptionBand) {
  const struct {
    const char* why;
    int32_t x, y, answer, expected, asks;
  } cases[] = {
      {"caption test says caption", 500, 20, 1, hit::caption, 1},
      {"caption test says client", 500, 20, 0, hit::client, 1},
      {"any nonzero answer is caption", 500, 20, -7, hit::caption, 1},
      {"below the band: never asked", 500, 40, 1, hit::client, 0},
      {"inside the close rectangle: never asked", 980, 20, 0, hit::close, 0},
      {"in the top border band: never asked", 500, 3, 0, hit::top, 0},
  };
  for (const auto& c : cases) {
    HitTestFacts f = facts_at(c.x, c.y);
    f.has_caption_test = true;
    const HitRun run = run_hit_test(f, c.answer);
    EXPECT_EQ(run.code, c.expected) << c.why;
    EXPECT_EQ(run.caption_asks, c.asks) << c.why;
  }
}

TEST(HitTest, CaptionTestGetsLogicalWindowRelativePoint) {
  HitTestFacts f = facts_at(300, 45);  // 200 x 30 units at 144 DPI
  f.dpi = 144;
  f.thickness = 10;
  f.layout.caption_height = 40;
  f.has_caption_test = true;
  const HitRun run = run_hit_test(f, 1);
  EXPECT_EQ(run.caption_asks, 1);
  // 300 × 96 / 144 = 200 and 45 × 96 / 144 = 30, measured from the window's top-left, not the
  // screen's. The point, 45 px down, is past the 10 px band and inside the caption band of 40
  // units = 60 px.
  EXPECT_EQ(run.asked_at, (Point{200, 30}));
}

// At 192 DPI one physical pixel is half a logical unit. The 32-unit caption covers 64 px, and the
// close rectangle's left edge of 954 units starts at 1908 px. 1907 px is 953.5 units, which rounds
// down to 953, outside the rectangle.
TEST(HitTest, ButtonRectanglesAreLogicalAtHighDpi) {
  FrameLayout layout{};
  layout.caption_height = 32;
  layout.close_rect = {954, 0, 1000, 32};
  HitTestFacts f{};
  f.window = {0, 0, 2000, 1200};
  f.style = thick_style;
  f.dpi = 192;
  f.thickness = 10;  // physical pixels: the band is not scaled again
  f.layout = layout;
  const struct {
    const char* why;
    int32_t x, y, expected;
  } cases[] = {
      {"954 units are 1908 pixels", 1908, 30, hit::close},
      {"1907 pixels are 953.5 units, rounding down to 953", 1907, 30, hit::caption},
      {"caption band is 64 pixels high", 500, 62, hit::caption},
      {"row 64 is below the band", 500, 64, hit::client},
      {"physical band: 9 pixels is still top", 500, 9, hit::top},
      {"physical band: 10 pixels is caption", 500, 10, hit::caption},
  };
  for (const auto& c : cases) {
    // The window sits at the origin, so these screen points are also window-relative.
    f.point = {c.x, c.y};
    EXPECT_EQ(run_hit_test(f, 1).code, c.expected) << c.why;
  }
}

// Each coordinate is the signed low or high 16 bits. So 0x0064 = 100 and 0x00C8 = 200; 0xFFEC =
// -20 and 0xFFF6 = -10; 0xFC18 = -1000 and 0xFF9C = -100. The upper bits of the sign-extended
// value do not matter.
TEST(HitTest, PointFromLparamIsSignedSixteenBit) {
  EXPECT_EQ(point_from_lparam(0x00C80064), (Point{100, 200}));
  EXPECT_EQ(point_from_lparam(0xFFF6FFEC), (Point{-20, -10}));
  // A sign-extended LPARAM of a point on a monitor left of and above the primary one.
  EXPECT_EQ(point_from_lparam(static_cast<int64_t>(static_cast<int32_t>(0xFF9CFC18))), (Point{-1000, -100}));
}

// --- client rectangle ------------------------------------------------------------------------

constexpr Rect monitor_1080 = {0, 0, 1920, 1080};

// The base facts: a 1920x1080 monitor at the origin, thickness 8, and every other fact left at its
// zero value.
ClientRectFacts calc_facts(Rect proposed, bool maximized) {
  ClientRectFacts f{};
  f.proposed = proposed;
  f.maximized = maximized;
  f.monitor = monitor_1080;
  f.thickness = 8;
  return f;
}

// When restored, the top moves down by the thickness (100 to 108) and the other edges stay; round
// corners leave the proposal whole. When maximized, the proposal is kept unless auto-hide is set.
// Then each flagged edge becomes one pixel inside the monitor whatever was proposed: bottom 1080 -
// 1 = 1079, left 1920 + 1 = 1921, and the proposed -8 becomes 1.
TEST(ClientRect, Table) {
  const Rect window = {100, 100, 900, 700};
  const Rect maximized = {-8, -8, 1928, 1088};
  struct Case {
    const char* why;
    ClientRectFacts facts;
    Rect expected;
  };
  // Copies the base facts and applies one change, so each const case can differ from the base in a
  // field or two.
  auto with = [](ClientRectFacts f, auto change) {
    change(f);
    return f;
  };
  const Case cases[] = {
      {"not maximized: top strip of the thickness stays non-client", calc_facts(window, false), {100, 108, 900, 700}},
      {"round corners: the client covers the whole window",
       with(calc_facts(window, false), [](ClientRectFacts& f) { f.round_corners = true; }),
       {100, 100, 900, 700}},
      {"maximized without auto-hide taskbar: unchanged", calc_facts(maximized, true), maximized},
      {"maximized, auto-hide bar at the bottom: one pixel above the monitor bottom",
       with(calc_facts({0, 0, 1920, 1080}, true),
            [](ClientRectFacts& f) {
              f.autohide_taskbar = true;
              f.autohide_edges.bottom = true;
            }),
       {0, 0, 1920, 1079}},
      {"edges are assignments from the monitor, not offsets",
       with(calc_facts(maximized, true),
            [](ClientRectFacts& f) {
              f.autohide_taskbar = true;
              f.autohide_edges = {true, true, true, true};
            }),
       {1, 1, 1919, 1079}},
      {"edges without the auto-hide state bit are ignored",
       with(calc_facts(maximized, true), [](ClientRectFacts& f) { f.autohide_edges.bottom = true; }),
       maximized},
      {"second monitor to the right, bar on its left edge",
       with(calc_facts({1920, 0, 3840, 1200}, true),
            [](ClientRectFacts& f) {
              f.monitor = {1920, 0, 3840, 1200};
              f.autohide_taskbar = true;
              f.autohide_edges.left = true;
            }),
       {1921, 0, 3840, 1200}},
      {"maximized ignores round corners and thickness",
       with(calc_facts(maximized, true), [](ClientRectFacts& f) { f.round_corners = false; }),
       maximized},
  };
  for (const auto& c : cases) EXPECT_EQ(decide_client_rect(c.facts), c.expected) << c.why;
}

// Snapshot needs all four: inside the loop, moved, a snapshot monitor, and that monitor being the
// nearest one; lacking any of them gives fresh. While snap_zoomed, an invalid taskbar state asks
// for refreshed_snapshot; when not zoomed, the state is ignored.
TEST(ClientRect, SourceOfTheMaximizedState) {
  // Five true values and taskbar state 3: the base case, which gives snapshot.
  const SizeMoveLoopFacts moved_on_snap = {true, true, true, true, true, 3};
  struct Case {
    const char* why;
    SizeMoveLoopFacts facts;
    CalcSizeSource expected;
  };
  auto with = [](SizeMoveLoopFacts f, auto change) {
    change(f);
    return f;
  };
  const Case cases[] = {
      {"moved inside a loop on the snapshot's monitor", moved_on_snap, CalcSizeSource::snapshot},
      {"outside a loop", with(moved_on_snap, [](auto& f) { f.in_size_move = false; }), CalcSizeSource::fresh},
      {"not moved yet", with(moved_on_snap, [](auto& f) { f.moved_in_loop = false; }), CalcSizeSource::fresh},
      {"no snapshot monitor", with(moved_on_snap, [](auto& f) { f.has_snap_monitor = false; }),
       CalcSizeSource::fresh},
      {"on another monitor than the snapshot",
       with(moved_on_snap, [](auto& f) { f.nearest_is_snap_monitor = false; }), CalcSizeSource::fresh},
      {"taskbar state invalidated in the loop: facts taken anew",
       with(moved_on_snap, [](auto& f) { f.taskbar_state = taskbar_state_invalid; }),
       CalcSizeSource::refreshed_snapshot},
      {"not maximized at the start: the taskbar does not matter",
       with(moved_on_snap,
            [](auto& f) {
              f.snap_zoomed = false;
              f.taskbar_state = taskbar_state_invalid;
            }),
       CalcSizeSource::snapshot},
      {"valid state without auto-hide is used as remembered",
       with(moved_on_snap, [](auto& f) { f.taskbar_state = 0; }), CalcSizeSource::snapshot},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_calc_size_source(c.facts), c.expected) << c.why;
}

// The invalid state has bit 0 set: without the refresh the old monitor's edges would apply.
TEST(ClientRect, InvalidTaskbarStateLooksLikeAutoHide) { EXPECT_TRUE(taskbar_autohides(taskbar_state_invalid)); }

// --- min/max ------------------------------------------------------------------------------------

TEST(MaxPlacement, Table) {
  // Position is the work area minus the monitor's top-left, and size is the work area's size.
  // Tracking is the monitor's size plus 500 in each axis. For the second monitor, 2560x1440 with
  // the work area starting at -160, that gives position (0, 40), size 2560x1400 and track
  // 3060x1940.
  const struct {
    const char* why;
    Rect monitor, work;
    MaxPlacement expected;
  } cases[] = {
      {"taskbar at the bottom", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {{0, 0}, {1920, 1040}, {2420, 1580}}},
      {"taskbar on the left", {0, 0, 1920, 1080}, {60, 0, 1920, 1080}, {{60, 0}, {1860, 1080}, {2420, 1580}}},
      {"taskbar at the top of a second monitor", {1920, -200, 4480, 1240}, {1920, -160, 4480, 1240},
       {{0, 40}, {2560, 1400}, {3060, 1940}}},
      {"monitor left of the primary", {-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, {{0, 0}, {1280, 1024}, {1780, 1524}}},
  };
  for (const auto& c : cases) {
    const MaxPlacement p = decide_max_placement(c.monitor, c.work);
    EXPECT_EQ(p.max_position, c.expected.max_position) << c.why;
    EXPECT_EQ(p.max_size, c.expected.max_size) << c.why;
    EXPECT_EQ(p.max_track_size, c.expected.max_track_size) << c.why;
  }
}

// The host's own procedure answers first; the frame keeps the tracking limits it set and
// supplies the monitor's where it set none.
TEST(MaxTrackSize, TheHostsOwnLimitWins) {
  const Point offered{1300, 1050};  // what the system put in before the host's procedure ran
  const Point frame{2420, 1580};    // the monitor plus the frame's slack
  const struct {
    const char* why;
    Point after_host;
    Point expected;
  } cases[] = {
      {"the host set none", offered, frame},
      {"the host set both", {800, 700}, {800, 700}},
      {"the host limited the width only", {800, 1050}, {800, 1580}},
      {"the host limited the height only", {1300, 600}, {2420, 600}},
  };
  // Each axis is decided alone: an axis the host left at the offered value takes the frame's
  // limit, and one it changed keeps the host's. So width 800 is not the offered 1300 and is kept,
  // while height 1050 is the offered one and becomes 1580.
  for (const auto& c : cases) {
    EXPECT_EQ(decide_max_track_size(offered, c.after_host, frame), c.expected) << c.why;
  }
}

// --- window menu ------------------------------------------------------------------------------

TEST(WindowMenu, StatesByStyleAndMaximized) {
  // A disabled item must also be grayed (3); disabled alone (2) draws like an enabled item.
  constexpr uint32_t on = 0;
  constexpr uint32_t off = 3;
  const uint32_t all = style::thick_frame | style::minimize_box | style::maximize_box;
  const struct {
    const char* why;
    uint32_t style;
    bool maximized;
    uint32_t restore, move, size, minimize, maximize, close;
  } cases[] = {
      {"maximized, all boxes", all, true, on, off, off, on, off, on},
      {"restored, all boxes", all, false, off, on, on, on, on, on},
      {"restored, fixed size without boxes", 0, false, off, on, off, off, off, on},
      {"maximized without boxes", 0, true, on, off, off, off, off, on},
      {"restored, thick frame only", style::thick_frame, false, off, on, on, off, off, on},
      {"restored, maximize box only", style::maximize_box, false, off, on, off, off, on, on},
  };
  // By the table, restore is on only when maximized and move only when restored. Size needs a
  // thick frame and a restored window. Minimize needs the minimize box, and maximize needs the
  // maximize box and a restored window. Close is always on.
  for (const auto& c : cases) {
    const auto items = decide_window_menu(c.style, c.maximized);
    const uint32_t expected_commands[] = {command::restore, command::move,     command::size,
                                          command::minimize, command::maximize, command::close};
    const uint32_t expected_states[] = {c.restore, c.move, c.size, c.minimize, c.maximize, c.close};
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].command, expected_commands[i]) << c.why << " item " << i;
      EXPECT_EQ(items[i].state, expected_states[i]) << c.why << " item " << i;
    }
  }
}

TEST(WindowMenu, CloseIsTheDefaultItem) { EXPECT_EQ(window_menu_default_command, 0xF060u); }

// --- non-client mouse forwarding ----------------------------------------------------------------

TEST(ClientMouse, WhichHitCodesAreForwarded) {
  const struct {
    uint64_t hit;
    bool move, button, menu;
  } cases[] = {
      {hit::client, false, false, false},   {hit::caption, true, false, true},
      {hit::sysmenu, true, false, true},    {hit::min_button, true, true, false},
      {hit::max_button, true, true, false}, {hit::close, true, true, false},
      {hit::top, false, false, false},      {hit::top_left, false, false, false},
      {0x100000014, false, false, false},  // a WPARAM is 64 bits: no truncation to 20
  };
  for (const auto& c : cases) {
    EXPECT_EQ(forwards_mouse_move(c.hit), c.move) << c.hit;
    EXPECT_EQ(forwards_button(c.hit), c.button) << c.hit;
    EXPECT_EQ(opens_window_menu(c.hit), c.menu) << c.hit;
  }
}

// (150, 220) minus (100, 200) gives (50, 20) = 0x00140032. 90 - 100 = -10 puts 0xFFF6 in the low
// word and leaves the high word 0x0014. 190 - 200 = -10 sign-extends through the upper bits. On
// the negative monitor, 0xFC22 = -990 and 0xFF9C = -100, which minus (-1000, -110) gives (10, 10).
TEST(ClientMouse, LparamIsWindowRelative) {
  const Rect window = {100, 200, 1100, 800};
  const struct {
    const char* why;
    int64_t nc_lparam;
    Rect window;
    int64_t expected;
  } cases[] = {
      {"inside the window", 0x00DC0096, window, 0x00140032},  // (150,220) -> (50,20)
      {"left of the window: x wraps in 16 bits without touching y", 0x00DC005A, window, 0x0014FFF6},
      {"above the window: negative y sign-extends", 0x00BE0096, window,
       static_cast<int64_t>(static_cast<int32_t>(0xFFF60032u))},
      {"window on a monitor at negative coordinates",
       static_cast<int64_t>(static_cast<int32_t>(0xFF9CFC22)), Rect{-1000, -110, 0, 500}, 0x000A000A},
  };
  for (const auto& c : cases) EXPECT_EQ(client_mouse_lparam(c.nc_lparam, c.window), c.expected) << c.why;
}

// --- layout copy --------------------------------------------------------------------------------

TEST(FrameLayout, CopiesTheSeventeenValues) {
  TitleBarLayout host{};
  host.caption_height = 32;
  host.sysmenu_rect = {0, 0, 46, 32};
  host.minimize_rect = {1, 2, 3, 4};
  host.maximize_rect = {5, 6, 7, 8};
  host.close_rect = {954, 0, 1000, 32};
  host.padding = 12345;
  const FrameLayout copy = frame_layout_from(host);
  EXPECT_EQ(copy.caption_height, 32);
  EXPECT_EQ(copy.sysmenu_rect.right, 46);
  EXPECT_EQ(copy.minimize_rect.bottom, 4);
  EXPECT_EQ(copy.maximize_rect.left, 5);
  EXPECT_EQ(copy.close_rect.left, 954);
  EXPECT_TRUE(copy.sysmenu_rect.is_set());
  // A default LayoutRect is unset, while one with only its bottom nonzero already counts as set,
  // so is_set does not need a positive width.
  EXPECT_FALSE(LayoutRect{}.is_set());
  EXPECT_TRUE((LayoutRect{0, 0, 0, 1}.is_set()));
}

}  // namespace
}  // namespace zel
