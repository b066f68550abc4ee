// Input and reports of browser windows on real windows under Wine: text-focus routing with a
// real message loop, drag mode with its held-back reports, the resize callback, the nudge of
// zel_eme_force_was_resized, and callbacks and browser answers that re-enter the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "eme_data.h"
#include "eme_browser_windows.h"
#include "foreground_elsewhere.h"

using namespace eme_test;

namespace {

// The host's record as other code in the process sees it: through its window property.
zel::EmeData* eme_record_of(HWND host) { return static_cast<zel::EmeData*>(GetPropW(host, L"ZelEmeData")); }

// Every child passed to the was-resized callback, in call order; SetUp clears it before each test.
std::vector<HWND> reports;
// An optional reaction that runs after each report is stored, so a test can re-enter the library
// from inside the callback.
void (*on_report)(HWND child) = nullptr;

// Registered as the library's was-resized callback; the void* it receives is the child window. The
// report is pushed before on_report runs, so a reaction that re-enters still leaves the report
// that started it counted.
void record_report(void* child) {
  reports.push_back(static_cast<HWND>(child));
  if (on_report != nullptr) on_report(static_cast<HWND>(child));
}

// Counting instead of comparing whole lists lets the re-entry tests check each child whatever
// order the drain took.
int reports_of(HWND child) { return static_cast<int>(std::count(reports.begin(), reports.end(), child)); }

class EmeInput : public ::testing::Test {
 protected:
  // Library-wide switches from an earlier test are cleared before any window exists, because
  // creating and registering the windows could otherwise fire them.
  void SetUp() override {
    reports.clear();
    on_report = nullptr;
    set_browser_reaction(nullptr);
    host_ = create_host();
    ASSERT_NE(host_, nullptr);
    // The free reaction functions below receive only a child, and current_host gives them this
    // test's host.
    current_host = host_;
    // A capacity of 4 holds a_, b_ and c_ without the table growing.
    ASSERT_EQ(zel_eme_install(host_, 4), 0);
    a_ = create_browser(host_, 10, 10, 200, 150);
    // inner_a_ sits inside a_ and is never registered itself; the focus test shows that messages
    // to it are routed like messages to a_.
    inner_a_ = create_browser(a_, 20, 20, 50, 50);
    b_ = create_browser(host_, 300, 10, 200, 150);
    c_ = create_browser(host_, 10, 300, 200, 150);
    // Each child is registered at the rectangle it was created at, so registering it moves
    // nothing.
    for (HWND child : {a_, b_, c_}) {
      const RECT r = rect_in_parent(child);
      ASSERT_EQ(zel_eme_add_child(host_, child, r.left, r.top, r.right - r.left, r.bottom - r.top), 0);
    }
    // The messages from creation and registration are pumped away and the logs cleared, so each
    // test counts only its own messages.
    pump_messages();
    seen().clear();
    host_seen().clear();
  }
  void TearDown() override {
    // Callback, text focus and drag mode belong to the whole library and outlive the host, so they
    // are reset before uninstalling. TheDrainSurvivesCallbacksThatChangeTheTable also calls
    // TearDown and SetUp by hand for each case.
    set_browser_reaction(nullptr);
    on_report = nullptr;
    zel_eme_set_was_resized_callback(nullptr);
    zel_eme_set_swing_text_focused(0);
    zel_eme_set_drag_mode(host_, 0);
    zel_eme_uninstall(host_);
    DestroyWindow(host_);
    pump_messages();
  }
  // Three size changes of `child` by the library's own syncs.
  void resize_three_times(HWND child) {
    // Widens the child from its starting width by 10, 20 and 30 pixels, so every step is a real
    // size change; for a_ at width 200 that gives 210, 220 and 230. Each sync must move exactly
    // one window.
    const RECT r = rect_in_parent(child);
    for (int step = 1; step <= 3; ++step) {
      zel_eme_set_bounds(host_, child, r.left, r.top, r.right - r.left + step * 10, r.bottom - r.top);
      EXPECT_EQ(zel_eme_sync(host_), 1);
    }
  }
  // Reads resize_pending straight from the host's table, found through its window property; -1
  // means either no record or a child that is not in the table.
  static int32_t pending_flag(HWND host, HWND child) {
    const zel::EmeData* data = eme_record_of(host);
    for (int32_t i = 0; data != nullptr && i < data->count; ++i) {
      if (data->children[i].hwnd == child) return data->children[i].resize_pending;
    }
    return -1;
  }
  HWND host_ = nullptr;
  HWND a_ = nullptr, inner_a_ = nullptr, b_ = nullptr, c_ = nullptr;

 public:
  // Static so that the free functions, which cannot reach the fixture, still name the same host.
  static HWND current_host;
};

HWND EmeInput::current_host = nullptr;

// --- text focus ------------------------------------------------------------------------------

TEST_F(EmeInput, TextFocusFlagIsZeroOrOne) {
  // The result is normalised, so any nonzero value turns text focus on as 1.
  EXPECT_EQ(zel_eme_set_swing_text_focused(5), 1);
  EXPECT_EQ(zel_eme_set_swing_text_focused(0), 0);
}

TEST_F(EmeInput, KeysGoToTheTopLevelWindowCharactersAreSwallowedDeadKeysPass) {
  ASSERT_EQ(zel_eme_set_swing_text_focused(1), 1);
  const LPARAM key_data = 0x001E0001;  // scan code of A, repeat 1
  // Posted rather than sent so that the messages go through pump_messages' real message loop, as
  // keys typed by a user would.
  PostMessageW(inner_a_, WM_KEYDOWN, 'A', key_data);
  PostMessageW(inner_a_, WM_CHAR, 'a', key_data);
  PostMessageW(inner_a_, WM_DEADCHAR, '^', key_data);
  // A system key-up posted to the registered child itself, not to a window inside it.
  PostMessageW(a_, WM_SYSKEYUP, VK_MENU, 0xC0380001);
  PostMessageW(a_, WM_SYSCHAR, 'x', key_data);
  pump_messages();

  // Keys and characters stop at the browser windows; only the forwarded copies, checked below,
  // reach the host.
  EXPECT_EQ(seen_count(inner_a_, WM_KEYDOWN), 0) << "the browser never sees the key";
  EXPECT_EQ(seen_count(inner_a_, WM_CHAR), 0) << "characters belong to the host's text component";
  EXPECT_EQ(seen_count(a_, WM_SYSCHAR), 0);
  EXPECT_EQ(seen_count(inner_a_, WM_DEADCHAR), 1) << "dead keys reach the browser";
  EXPECT_EQ(seen_count(a_, WM_SYSKEYUP), 0);

  // The forwarded messages must keep wparam and lparam, so the host log is matched on exact values
  // instead of counted by message.
  int key_downs = 0, sys_key_ups = 0;
  for (const Seen& s : host_seen()) {
    if (s.hwnd != host_) continue;
    if (s.message == WM_KEYDOWN && s.wparam == 'A' && s.lparam == key_data) ++key_downs;
    if (s.message == WM_SYSKEYUP && s.wparam == VK_MENU && s.lparam == static_cast<LPARAM>(0xC0380001)) ++sys_key_ups;
  }
  EXPECT_EQ(key_downs, 1) << "the key arrives at the top-level window unchanged";
  EXPECT_EQ(sys_key_ups, 1);
  // Dead keys go to the browser and are not forwarded as well.
  EXPECT_EQ(host_seen_count(host_, WM_DEADCHAR), 0);
}

TEST_F(EmeInput, AWindowThatIsItsOwnTopLevelWindowKeepsItsKeys) {
  // A browser with no parent is its own root window, so forwarding keys to the top-level window
  // would mean posting them to itself.
  HWND lone = create_top_level_browser(900, 600, 100, 100);
  ASSERT_EQ(GetAncestor(lone, GA_ROOT), lone);
  // With a zero width, the window is hooked but, like any child without a positive size, left
  // where it is.
  ASSERT_EQ(zel_eme_add_child(host_, lone, 0, 0, 0, 0), 0);  // hooked, not moved
  seen().clear();
  zel_eme_set_swing_text_focused(1);
  PostMessageW(lone, WM_KEYDOWN, 'B', 1);
  // Posting the key to itself would keep the queue busy forever.
  EXPECT_LT(pump_at_most(1000), 1000);
  // Instead of being forwarded, the key is handed to the window's own procedure once.
  EXPECT_EQ(seen_count(lone, WM_KEYDOWN), 1) << "passed on to its own procedure once";
  zel_eme_remove_child(host_, lone);
  DestroyWindow(lone);
}

// One row per message: what text focus is set to, what is sent, and what the sender and the
// browser should see.
struct ActivationCase {
  const char* why;
  bool text_focused;
  UINT message;
  WPARAM wparam;
  LRESULT expected_result;  // -1: whatever the browser answers
  bool browser_sees;
};

// Refusals happen only while text focus is on; WA_INACTIVE passes even then.
TEST_F(EmeInput, ActivationAndFocusAreRefusedOnlyWhileTextIsFocused) {
  const ActivationCase cases[] = {
      {"activation is refused", true, WM_ACTIVATE, WA_ACTIVE, 0, false},
      {"click activation is refused", true, WM_ACTIVATE, WA_CLICKACTIVE, 0, false},
      {"deactivation reaches the browser", true, WM_ACTIVATE, WA_INACTIVE, -1, true},
      {"the focus is refused", true, WM_SETFOCUS, 0, 0, false},
      {"a click does not activate", true, WM_MOUSEACTIVATE, 0, MA_NOACTIVATE, false},
      {"without text focus activation reaches the browser", false, WM_ACTIVATE, WA_ACTIVE, -1, true},
      {"without text focus the focus reaches it", false, WM_SETFOCUS, 0, -1, true},
      {"without text focus the click activation reaches it", false, WM_MOUSEACTIVATE, 0, -1, true},
  };
  for (const auto& c : cases) {
    zel_eme_set_swing_text_focused(c.text_focused ? 1 : 0);
    seen().clear();
    // SendMessageW runs the hook synchronously, so the result is the library's answer when it
    // refuses and the browser's when it passes the message on.
    const LRESULT result = SendMessageW(a_, c.message, c.wparam, 0);
    // Rows with -1 check only that the browser saw the message, because its own answer is not
    // fixed.
    if (c.expected_result >= 0) {
      EXPECT_EQ(result, c.expected_result) << c.why;
    }
    EXPECT_EQ(seen_count(a_, c.message), c.browser_sees ? 1 : 0) << c.why;
  }
}

// The focus belongs to the thread's own input state: handing it over needs no foreground,
// which a test program on a CI runner does not get. Run with the foreground elsewhere.
TEST_F(EmeInput, AWindowNamedInTheFocusMessageGetsTheFocus) {
  // An edit control on the host stands in for the host's text component; its handle travels in the
  // lparam of WM_SETFOCUS below.
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 600, 400, 100, 20, host_, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  // The guard is held for the rest of the test, and the assertion confirms that the thread really
  // lacks the foreground, so the focus check below does not depend on foreground rights.
  zel_test::ForegroundElsewhere foreground_elsewhere;
  ASSERT_TRUE(zel_test::ForegroundElsewhere::calling_thread_in_background());
  zel_eme_set_swing_text_focused(1);
  // The library refuses the focus with 0, moves it to the named edit control, and keeps the
  // message from the browser.
  EXPECT_EQ(SendMessageW(a_, WM_SETFOCUS, 0, reinterpret_cast<LPARAM>(edit)), 0);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(seen_count(a_, WM_SETFOCUS), 0);
  DestroyWindow(edit);
}

// --- drag mode and held-back reports ---------------------------------------------------

TEST_F(EmeInput, DragModeTellsEveryWindowAndHoldsBackOneReportPerChild) {
  // A callback must be set, or the reports stay held back (see ReportsWaitForACallback).
  zel_eme_set_was_resized_callback(record_report);
  zel_eme_set_drag_mode(host_, 1);
  // Turning drag mode on sends WM_ENTERSIZEMOVE once to the host and to every hooked window,
  // inner_a_ included.
  EXPECT_EQ(host_seen_count(host_, WM_ENTERSIZEMOVE), 1);
  for (HWND w : {a_, inner_a_, b_, c_}) EXPECT_EQ(seen_count(w, WM_ENTERSIZEMOVE), 1);
  EXPECT_EQ(eme_record_of(host_)->in_size_move, 0) << "drag mode is not the host's own size/move loop";

  // Six syncs, three each for a_ and b_, only set pending flags; turning drag mode off then gives
  // each flagged child one report, not three.
  resize_three_times(a_);
  resize_three_times(b_);
  EXPECT_TRUE(reports.empty()) << "nothing is reported during drag mode";
  EXPECT_EQ(pending_flag(host_, a_), 1);

  zel_eme_set_drag_mode(host_, 0);
  for (HWND w : {a_, inner_a_, b_, c_}) EXPECT_EQ(seen_count(w, WM_EXITSIZEMOVE), 1);
  // c_ was never resized, so only a_ and b_ appear, in the order of their table entries.
  EXPECT_EQ(reports, (std::vector<HWND>{a_, b_})) << "one report per child, in table order";
  EXPECT_EQ(pending_flag(host_, a_), 0);
}

// Drag mode is one switch for the whole library: a browser of another window resized while it
// is on has its report held back too, and gets it when drag mode ends, whichever host ends it.
TEST_F(EmeInput, DragModeEndingDeliversTheReportsOfEveryHost) {
  // A second host with its own record, which shows that drag mode and its pending reports are
  // library-wide rather than per host.
  HWND other_host = create_host(60, 60, 500, 400);
  ASSERT_EQ(zel_eme_install(other_host, 4), 0);
  HWND other = create_browser(other_host, 10, 10, 100, 100);
  ASSERT_EQ(zel_eme_add_child(other_host, other, 10, 10, 100, 100), 0);
  zel_eme_set_was_resized_callback(record_report);

  zel_eme_set_drag_mode(host_, 1);
  resize_three_times(a_);
  // Width 100 becomes 120, which is a size change and so sets a pending flag.
  zel_eme_set_bounds(other_host, other, 10, 10, 120, 100);
  EXPECT_EQ(zel_eme_sync(other_host), 1);
  EXPECT_TRUE(reports.empty()) << "nothing is reported during drag mode";
  // Only host_ turns drag mode off, yet the report held back for other's child arrives as well.
  zel_eme_set_drag_mode(host_, 0);
  EXPECT_EQ(reports_of(a_), 1);
  EXPECT_EQ(reports_of(other), 1) << "the other window's browser never got its report";
  EXPECT_EQ(pending_flag(other_host, other), 0);

  // A second off while drag mode is already off finds no flags left, so the list stays at two.
  zel_eme_set_drag_mode(host_, 0);
  EXPECT_EQ(reports.size(), 2u) << "each held-back report is made once";
  zel_eme_uninstall(other_host);
  DestroyWindow(other_host);
}

TEST_F(EmeInput, ReportsWaitForACallback) {
  // No callback is set here, so the drain below has nowhere to deliver the report.
  zel_eme_set_drag_mode(host_, 1);
  resize_three_times(a_);
  zel_eme_set_drag_mode(host_, 0);
  EXPECT_EQ(pending_flag(host_, a_), 1) << "no callback: the report stays held back";
  // Setting the callback alone reports nothing; the next drag-mode off delivers the single
  // held-back report.
  zel_eme_set_was_resized_callback(record_report);
  zel_eme_set_drag_mode(host_, 0);
  EXPECT_EQ(reports, (std::vector<HWND>{a_}));
}

TEST_F(EmeInput, ReportsOutsideDragModeComeAtOnceOnlyForSizeChangesOfChildren) {
  // Outside drag mode every sync that changes a child's size reports at once: three syncs give
  // three reports for a_.
  zel_eme_set_was_resized_callback(record_report);
  resize_three_times(a_);
  EXPECT_EQ(reports_of(a_), 3);
  reports.clear();
  zel_eme_set_bounds(host_, b_, 0, 0, 200, 150);  // a move without a size change
  zel_eme_sync(host_);
  SetWindowPos(inner_a_, nullptr, 0, 0, 10, 10, SWP_NOZORDER | SWP_NOMOVE);  // a window inside a child
  EXPECT_TRUE(reports.empty());
}

// --- callbacks that re-enter the library ------------------------------------------------

void unregister_self(HWND) { zel_eme_set_was_resized_callback(nullptr); }
// Each reaction re-enters the library from inside the drain: it removes the reported child, turns
// drag mode back on, or uninstalls the host.
void remove_reported(HWND child) { zel_eme_remove_child(EmeInput::current_host, child); }
void drag_again(HWND) { zel_eme_set_drag_mode(EmeInput::current_host, 1); }
void uninstall_host(HWND) { zel_eme_uninstall(EmeInput::current_host); }
HWND added_in_callback = nullptr;
// Adds a new browser on the first call only; later calls return early so the drain does not keep
// growing the table.
void add_new_child(HWND) {
  if (added_in_callback != nullptr) return;
  added_in_callback = create_browser(EmeInput::current_host, 500, 300, 50, 50);
  zel_eme_add_child(EmeInput::current_host, added_in_callback, 500, 300, 60, 60);
}
HWND resync_target = nullptr;
// Sizes resync_target to 150x100 and syncs at once. The nested report of that sync calls this
// again with the same bounds, which changes no size, so the recursion ends there.
void sync_again(HWND child) {
  if (child != resync_target) return;
  zel_eme_set_bounds(EmeInput::current_host, child, 300, 10, 150, 100);
  zel_eme_sync(EmeInput::current_host);
}

// One row per reaction, with the number of reports each of a_, b_ and c_ should get while the
// drain runs.
struct DrainCase {
  const char* why;
  void (*reaction)(HWND);
  std::vector<int> expected_reports;  // per a, b, c
  bool host_survives;
};

TEST_F(EmeInput, TheDrainSurvivesCallbacksThatChangeTheTable) {
  // All three children hold a report, and the drain starts with a_. Unregistering, uninstalling or
  // turning drag mode on stops it after a_, giving {1, 0, 0}; removal or addition still lets every
  // child through, giving {1, 1, 1}.
  const DrainCase cases[] = {
      {"unregistering stops further calls", unregister_self, {1, 0, 0}, true},
      // Each removal moves the last entry into the removed slot, which is looked at again.
      {"removing each reported child still reaches every one", remove_reported, {1, 1, 1}, true},
      {"a child added meanwhile has nothing held back", add_new_child, {1, 1, 1}, true},
      {"uninstalling the host ends the drain", uninstall_host, {1, 0, 0}, false},
      {"drag mode on again holds the rest back", drag_again, {1, 0, 0}, true},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh host with three pending reports, so the fixture is rebuilt by hand;
    // the fixture's own TearDown still runs once after the loop.
    TearDown();
    SetUp();
    // Reset per case so that add_new_child adds its window again in this case.
    added_in_callback = nullptr;
    zel_eme_set_was_resized_callback(record_report);
    zel_eme_set_drag_mode(host_, 1);
    // Each child gets three size changes, and so one held-back report.
    for (HWND child : {a_, b_, c_}) resize_three_times(child);
    // The reaction is attached only for the drain and detached before the checks, so that later
    // library calls do not re-enter.
    on_report = c.reaction;
    zel_eme_set_drag_mode(host_, 0);
    on_report = nullptr;
    EXPECT_EQ(reports_of(a_), c.expected_reports[0]) << c.why;
    EXPECT_EQ(reports_of(b_), c.expected_reports[1]) << c.why;
    EXPECT_EQ(reports_of(c_), c.expected_reports[2]) << c.why;
    // The host's window property holding a record shows that it is still installed.
    EXPECT_EQ(eme_record_of(host_) != nullptr, c.host_survives) << c.why;
    // A child added during the drain had no size change held back, so it gets neither a report nor
    // a flag.
    if (added_in_callback != nullptr) {
      EXPECT_EQ(reports_of(added_in_callback), 0) << c.why;
      EXPECT_EQ(pending_flag(host_, added_in_callback), 0) << c.why;
    }
    if (!c.host_survives) {
      ASSERT_EQ(zel_eme_install(host_, 4), 0);  // for TearDown
    }
  }
}

// b_ and c_ each hold one report. When b_'s report arrives, the reaction sizes b_ to 150x100 and
// syncs. Drag mode is already off, so that change is reported at once, giving b_ two reports, and
// the drain still goes on to c_.
TEST_F(EmeInput, ACallbackThatSyncsAgainDuringTheDrain) {
  zel_eme_set_was_resized_callback(record_report);
  zel_eme_set_drag_mode(host_, 1);
  resize_three_times(b_);
  resize_three_times(c_);
  resync_target = b_;
  on_report = sync_again;
  zel_eme_set_drag_mode(host_, 0);
  EXPECT_EQ(reports_of(b_), 2) << "the held-back report and the new size change, reported at once";
  EXPECT_EQ(reports_of(c_), 1);
  const RECT r = rect_in_parent(b_);
  EXPECT_EQ(r.right - r.left, 150);
  EXPECT_EQ(pending_flag(host_, c_), 0);
}

// --- browser answers that re-enter the library while drag mode tells the windows ----------

void remove_self_on_enter(HWND hwnd, UINT message) {
  // Descendants such as inner_a_ also get WM_ENTERSIZEMOVE, so the ZelEmeManaged marker limits the
  // removal to registered children.
  if (message == WM_ENTERSIZEMOVE && GetPropW(hwnd, L"ZelEmeManaged") != nullptr) {
    zel_eme_remove_child(EmeInput::current_host, hwnd);
  }
}
HWND uninstall_trigger = nullptr;
// The uninstall runs inside b_'s own handling of the message, in the middle of the library's walk
// over the table.
void uninstall_on_enter(HWND hwnd, UINT message) {
  if (message == WM_ENTERSIZEMOVE && hwnd == uninstall_trigger) zel_eme_uninstall(EmeInput::current_host);
}

// Each child removes itself while it is being told, which moves the last entry into its slot.
// Every child must still be told exactly once, and the table must end empty.
TEST_F(EmeInput, EveryChildIsToldOnceWhileChildrenRemoveThemselves) {
  set_browser_reaction(remove_self_on_enter);
  zel_eme_set_drag_mode(host_, 1);
  set_browser_reaction(nullptr);
  for (HWND w : {a_, b_, c_}) EXPECT_EQ(seen_count(w, WM_ENTERSIZEMOVE), 1);
  EXPECT_EQ(zel_eme_get_child_count(host_), 0);
}

// The table order is a_, b_, c_. The uninstall during b_'s message stops the walk, so c_ is never
// told and the record is gone.
TEST_F(EmeInput, TellingStopsWhenAChildUninstallsTheHost) {
  uninstall_trigger = b_;
  set_browser_reaction(uninstall_on_enter);
  zel_eme_set_drag_mode(host_, 1);
  set_browser_reaction(nullptr);
  EXPECT_EQ(seen_count(a_, WM_ENTERSIZEMOVE), 1);
  EXPECT_EQ(seen_count(b_, WM_ENTERSIZEMOVE), 1);
  EXPECT_EQ(seen_count(c_, WM_ENTERSIZEMOVE), 0);
  EXPECT_EQ(eme_record_of(host_), nullptr);
  ASSERT_EQ(zel_eme_install(host_, 4), 0);  // for TearDown
}

// --- zel_eme_force_was_resized -------------------------------------------------------------

TEST_F(EmeInput, ForceWasResizedNudgesInOneBatchAndReportsOnce) {
  // The nudge changes a_'s size and puts it back within one batch; the callback must see one
  // report, and the size and place must end as they were.
  zel_eme_set_was_resized_callback(record_report);
  const RECT before = rect_in_parent(a_);
  zel_eme_force_was_resized(a_);
  EXPECT_EQ(reports, (std::vector<HWND>{a_}));
  const RECT after = rect_in_parent(a_);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top) << "back at its size";
  EXPECT_EQ(after.left, before.left);
  // Counts the WM_WINDOWPOSCHANGING messages for a_ that still carry both a move and a size when
  // the browser sees them.
  int let_through = 0;
  for (const Seen& s : seen()) {
    if (s.hwnd == a_ && s.message == WM_WINDOWPOSCHANGING && (s.pos_flags & (SWP_NOSIZE | SWP_NOMOVE)) == 0) {
      ++let_through;
    }
  }
  // Outside the library's own positioning the filter strips move and size from a child.
  EXPECT_GE(let_through, 1) << "the nudge is the library's own positioning";
}

// A child with height 0 gives nothing to nudge, yet the callback is still called once for it.
TEST_F(EmeInput, ForceWasResizedWithoutAHeightStillReportsOnce) {
  zel_eme_set_was_resized_callback(record_report);
  // The window is 80x0 and registered with the same bounds, so registration does not move it.
  HWND flat = create_browser(host_, 0, 500, 80, 0);
  ASSERT_EQ(zel_eme_add_child(host_, flat, 0, 500, 80, 0), 0);
  seen().clear();
  zel_eme_force_was_resized(flat);
  EXPECT_EQ(reports, (std::vector<HWND>{flat}));
  EXPECT_EQ(seen_count(flat, WM_WINDOWPOSCHANGING), 0) << "no nudge";
  // A null window produces no report.
  zel_eme_force_was_resized(nullptr);
  EXPECT_EQ(reports.size(), 1u);
}

// Limits the nudge to the first report; the nudge reports again and would otherwise call back here
// without end.
bool nudged_once = false;
void nudge_first_report(HWND child) {
  if (nudged_once) return;
  nudged_once = true;
  zel_eme_force_was_resized(child);
}

// a_ becomes 220x160 and b_ moves to 320,20 at 180x140 in one batch, so sync_to moves two windows.
// a_'s report arrives during that batch and nudges a_, and b_ must still end at its new rectangle.
TEST_F(EmeInput, ANudgeFromACallbackDuringASyncLeavesTheRestOfTheBatchMoving) {
  zel_eme_set_was_resized_callback(record_report);
  nudged_once = false;
  on_report = nudge_first_report;
  zel_eme_set_bounds(host_, a_, 10, 10, 220, 160);
  zel_eme_set_bounds(host_, b_, 320, 20, 180, 140);
  EXPECT_EQ(zel_eme_sync_to(host_), 2);
  EXPECT_TRUE(nudged_once);
  const RECT r = rect_in_parent(b_);
  EXPECT_EQ(r.left, 320) << "the later move of the same batch is still the library's own";
  EXPECT_EQ(r.right - r.left, 180);
  EXPECT_EQ(r.bottom - r.top, 140);
}

}  // namespace
