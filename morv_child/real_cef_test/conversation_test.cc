// The plan of the real-CEF end-to-end program (conversation.cc), which can
// only run against CEF on Windows, driven here by a model of its pages: the parts that
// page.js plays, as a renderer with a correct morv_child answers them, and the same with one
// fault each. The plan must see every step on the first and fail exactly the step that each
// fault breaks. And the program's own "ZEL" encoder against the format's documented bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "morv_child/real_cef_test/conversation.h"
#include "morv_child/real_cef_test/test_plan.h"
#include "morv_child/real_cef_test/test_wire.h"

namespace real_cef_test {
namespace {

struct Faults {
  bool microtask_before_answer = false;  // microtasks run before the bridge's Exit()
  bool channel_not_held = false;         // a waiting request does not hold back its channel
  bool new_page_without_bridge = false;  // no bridge for b.html while a.html is cached
  bool cached_page_answers = false;      // the main frame's messages reach the cached page
  bool old_installation_sends = false;   // a kept function of a page that went away still sends
  bool old_installation_silent = false;  // ... sends nothing, but throws nothing either
  bool old_request_pending = false;      // ... a kept request neither throws nor settles
  bool refused_page_bridged = false;     // a fresh process bridges a page outside the allowlist
  bool popup_first_document_bridged = false;  // an empty-URL first document gets the bridge
  bool keeper_never_opens = false;            // the popup of a.html never comes
  bool config_does_not_replace = false;       // "ZEL_CONFIG" leaves the extra information's list
  // Not faults of the renderer, but input that goes astray on the way to the page.
  bool first_click_lost = false;  // the first click of the run never reaches its page
  bool every_click_lost = false;  // no click reaches a page
};

std::string FileName(const std::string& url) { return url.substr(url.find_last_of('/') + 1); }

std::string ReadyReport(const std::string& url, const std::string& bridge, bool persisted) {
  const std::string origin = url.substr(0, url.find('/', url.find("//") + 2));
  return "ready|" + FileName(url) + "|" + url + "|" + origin + "|" + bridge + "|" +
         (persisted ? "true" : "false");
}

// The browsers and pages of the run. What CEF calls the plan with arrives as callbacks,
// through a queue as CEF posts them; timers and posted tasks run as tasks of their own, in
// the order of a clock of the model's own. As in CEF, a page drops input until it has
// painted: it paints only after it reported being shown (its script runs first) and again
// when the host's answer changes its text.
class PageModel : public HostActions {
 public:
  explicit PageModel(const Faults& faults) : faults_(faults) {}

  void Attach(Conversation* plan) { plan_ = plan; }

  void Settle() {
    for (;;) {
      if (!events_.empty()) {
        std::function<void()> event = std::move(events_.front());
        events_.pop_front();
        event();
      } else if (!timers_.empty()) {
        auto next = timers_.begin();
        now_ms_ = next->first.first;
        std::function<void()> task = std::move(next->second);
        timers_.erase(next);
        task();
      } else {
        return;
      }
    }
  }

  // Lets the phase's time limit expire; false when none is running.
  bool ExpirePhaseLimit() {
    if (phase_limit_ < 0) return false;
    const int token = phase_limit_;
    phase_limit_ = -1;
    ++limits_expired;
    Post([this, token] { plan_->OnTimer(token); });
    return true;
  }

  bool finished = false;
  int limits_expired = 0;
  std::vector<std::string> allowlist_sent;
  std::map<Role, int> clicks;
  // Calls that create, close or click into browsers, made from inside one of CEF's callbacks.
  std::vector<std::string> made_inside_callbacks;

  void CreateBrowser(Role role, const std::string& url) override {
    NoteIfInsideCallback("CreateBrowser");
    if (role == Role::kMain) {
      Show(url, false);
    } else if (role == Role::kRefused) {
      painted_[Role::kRefused] = false;
      Query(Role::kRefused,
            ReadyReport(url, faults_.refused_page_bridged ? "object" : "undefined", false),
            [this](const std::string&) {
              Paint(Role::kRefused);
              Query(Role::kRefused, "recheck", [this](const std::string&) {
                Query(Role::kRefused,
                      std::string("rechecked|") + (refused_page_allowed_ ? "object" : "undefined"));
              });
            });
      Paint(Role::kRefused);
    }
  }

  void CloseBrowser(Role role) override {
    NoteIfInsideCallback("CloseBrowser");
    if (role == Role::kKeeper) keeper_open_ = false;
  }

  void LoadUrl(Role role, const std::string& url) override {
    if (role != Role::kMain) return;
    history_.push_back(url_);
    Show(url, false);
  }

  void GoBack(Role role) override {
    if (role != Role::kMain || history_.empty()) return;
    const std::string url = history_.back();
    history_.pop_back();
    Show(url, true);
  }

  void Click(Role role) override {
    NoteIfInsideCallback("Click");
    ++clicks[role];
    const bool lost = faults_.every_click_lost || (faults_.first_click_lost && !a_click_lost_);
    if (lost) a_click_lost_ = true;
    // Input before the page's first paint goes nowhere.
    if (lost || !painted_[role]) return;
    if (role == Role::kMain && page_ == "a.html" && !faults_.keeper_never_opens && !keeper_asked_) {
      keeper_asked_ = true;
      keeper_open_ = true;
      Callback([this] { plan_->OnPopupRequested(Role::kMain); });
      const std::string note = bridged_ ? "kept" : "the opener has no zelBridge";
      Query(Role::kKeeper, "keeper-ready|undefined|" + note,
            [this](const std::string&) { CallThroughTheOldInstallation(); });
    } else if (role == Role::kRefused && !refused_popup_asked_) {
      refused_popup_asked_ = true;
      Callback([this] { plan_->OnPopupRequested(Role::kRefused); });
      Query(Role::kRefused, std::string("opened|") +
                                (faults_.popup_first_document_bridged ? "object" : "undefined"));
      Query(Role::kRefusedPopup, ReadyReport("zeltest://other/popup.html", "undefined", false));
    }
  }

  void SendZel(Role role, const WireMessage& m) override {
    if (role != Role::kMain) return;
    if (page_ == "first.html") {
      FirstPage(m);
    } else if (bridged_) {
      SitePage(m);
    }
  }

  void SendZelConfig(Role role, const std::vector<std::string>& allowlist) override {
    if (role == Role::kMain) allowlist_sent = allowlist;
    if (role == Role::kRefused && !faults_.config_does_not_replace) {
      for (const std::string& entry : allowlist) {
        if (entry == "zeltest://other") refused_page_allowed_ = true;
      }
    }
  }

  void AnswerQuery(int64_t query_id, const std::string& answer) override {
    auto found = on_answer_.find(query_id);
    if (found == on_answer_.end()) return;
    std::function<void(const std::string&)> then = std::move(found->second);
    on_answer_.erase(found);
    if (then) Post([then, answer] { then(answer); });
  }

  void StartTimer(int token, int delay_ms) override {
    if (delay_ms >= Conversation::kPhaseLimitMs) {
      phase_limit_ = token;
    } else {
      timers_.emplace(std::make_pair(now_ms_ + delay_ms, next_timer_++),
                      [this, token] { plan_->OnTimer(token); });
    }
  }

  void Finish() override {
    NoteIfInsideCallback("Finish");
    finished = true;
  }

 private:
  void Post(std::function<void()> event) { events_.push_back(std::move(event)); }

  // One of CEF's calls into the plan, posted.
  void Callback(std::function<void()> call) {
    Post([this, call] {
      ++inside_callback_;
      call();
      --inside_callback_;
    });
  }

  void NoteIfInsideCallback(const char* what) {
    if (inside_callback_ > 0) made_inside_callbacks.push_back(what);
  }

  void Query(Role role, const std::string& request,
             std::function<void(const std::string&)> then = nullptr) {
    const int64_t id = next_query_id_++;
    on_answer_[id] = std::move(then);
    Callback([this, role, id, request] { plan_->OnQuery(role, id, request); });
  }

  void Zel(WireKind kind, uint32_t id, const std::string& channel, const std::string& payload) {
    Callback([this, kind, id, channel, payload] {
      plan_->OnZel(Role::kMain, WireMessage{kind, id, channel, payload});
    });
  }

  void Paint(Role role) {
    Callback([this, role] {
      painted_[role] = true;
      plan_->OnPainted(role);
    });
  }

  // A new document in the main browser. The one it replaces stays in the back-forward cache
  // when it is a page of the https site with no popup holding on to it.
  void Show(const std::string& url, bool persisted) {
    const bool cacheable = (page_ == "a.html" || page_ == "b.html") && !keeper_open_;
    cached_page_ = cacheable ? page_ : std::string();
    url_ = url;
    page_ = FileName(url);
    bridged_ = !(faults_.new_page_without_bridge && !persisted && !cached_page_.empty());
    painted_[Role::kMain] = false;
    if (!persisted) Callback([this, url] { plan_->OnPageLoaded(Role::kMain, url, 200); });
    Query(Role::kMain, ReadyReport(url, bridged_ ? "object" : "undefined", persisted),
          [this](const std::string& answer) {
            Paint(Role::kMain);
            if (page_ == "first.html") Query(Role::kMain, "router-answer|" + answer);
          });
    Paint(Role::kMain);
  }

  void FirstPage(const WireMessage& m) {
    if (m.kind == WireKind::kText && m.channel == "echo") {
      Zel(WireKind::kText, 0, "echo", "echo:" + m.payload);
    } else if (m.kind == WireKind::kBinary) {
      std::string next = m.payload;
      for (char& byte : next) byte = static_cast<char>(static_cast<unsigned char>(byte) + 1);
      Zel(WireKind::kBinary, 0, "bytes", next);
    } else if (m.kind == WireKind::kRequest && m.channel == "ask") {
      ask_id_ = m.request_id;
    } else if (m.kind == WireKind::kText && m.channel == "ask") {
      if (faults_.channel_not_held) {
        Zel(WireKind::kText, 0, "ask", "held:" + m.payload);
      } else {
        held_.push_back(m.payload);
      }
    } else if (m.kind == WireKind::kText && m.channel == "release") {
      Zel(WireKind::kText, 0, "release", "released:" + m.payload);
      Zel(WireKind::kReply, ask_id_, "ask", "answer:q");
      for (const std::string& text : held_) Zel(WireKind::kText, 0, "ask", "held:" + text);
      held_.clear();
    } else if (m.kind == WireKind::kRequest && m.channel == "refuse") {
      Zel(WireKind::kError, m.request_id, "refuse", "refused:" + m.payload);
    } else if (m.kind == WireKind::kRequest && m.channel == "sync") {
      if (faults_.microtask_before_answer) Zel(WireKind::kText, 0, "sync-micro", "microtask:s");
      Zel(WireKind::kReply, m.request_id, "sync", "sync:" + m.payload);
      if (!faults_.microtask_before_answer) Zel(WireKind::kText, 0, "sync-micro", "microtask:s");
    } else if (m.kind == WireKind::kRequest) {
      Zel(WireKind::kError, m.request_id, m.channel, "NO_HANDLER:" + m.channel);
    } else if (m.kind == WireKind::kText && m.channel == "page-requests") {
      Zel(WireKind::kRequest, 1, "page-ask", m.payload);
      Zel(WireKind::kRequest, 3, "page-refuse", m.payload);
    } else if (m.kind == WireKind::kReply && m.request_id == 1) {
      Zel(WireKind::kText, 0, "page-ask", "resolved:" + m.payload);
    } else if (m.kind == WireKind::kError && m.request_id == 3) {
      Zel(WireKind::kText, 0, "page-refuse", "rejected:" + m.payload);
    }
  }

  void SitePage(const WireMessage& m) {
    const std::string& answering =
        faults_.cached_page_answers && !cached_page_.empty() ? cached_page_ : page_;
    if (m.kind == WireKind::kRequest && m.channel == "whoami") {
      Zel(WireKind::kReply, m.request_id, "whoami", answering);
    } else if (m.kind == WireKind::kText && m.channel == "echo") {
      Zel(WireKind::kText, 0, "echo", "echo:" + answering + ":" + m.payload);
    }
  }

  void CallThroughTheOldInstallation() {
    const bool refused = !faults_.old_installation_sends && !faults_.old_installation_silent;
    if (faults_.old_installation_sends)
      Zel(WireKind::kText, 0, "stale", "through the old installation");
    const std::string sent = refused ? "threw ZelBridge: the page has gone" : "returned";
    const std::string requested = faults_.old_request_pending ? "still pending after 3 s"
                                  : refused ? "rejected ZelBridge: the page has gone"
                                            : "resolved ";
    Query(Role::kKeeper, "stale|" + sent + "|" + requested);
  }

  Faults faults_;
  Conversation* plan_ = nullptr;
  std::deque<std::function<void()>> events_;
  // Timers and posted tasks by the time they are due, then by the order they were started.
  std::map<std::pair<int64_t, int64_t>, std::function<void()>> timers_;
  int64_t now_ms_ = 0;
  int64_t next_timer_ = 0;
  int inside_callback_ = 0;
  std::map<int64_t, std::function<void(const std::string&)>> on_answer_;
  int64_t next_query_id_ = 1;
  int phase_limit_ = -1;

  std::string url_;
  std::string page_;
  std::string cached_page_;
  bool bridged_ = false;
  std::map<Role, bool> painted_;
  std::vector<std::string> history_;
  bool keeper_open_ = false;
  bool keeper_asked_ = false;
  bool refused_popup_asked_ = false;
  bool a_click_lost_ = false;
  bool refused_page_allowed_ = false;
  uint32_t ask_id_ = 0;
  std::vector<std::string> held_;
};

struct Outcome {
  bool finished = false;
  bool all_passed = false;
  int limits_expired = 0;
  std::set<Step> not_passed;
  std::vector<std::string> allowlist_sent;
  std::map<Role, int> clicks;
  std::vector<std::string> made_inside_callbacks;
  std::string lines;
};

Faults With(bool Faults::*fault) {
  Faults faults;
  faults.*fault = true;
  return faults;
}

Outcome RunPlan(const Faults& faults) {
  std::ostringstream lines;
  StepBook steps(lines);
  PageModel model(faults);
  Conversation plan(model, steps);
  model.Attach(&plan);
  plan.Start();
  model.Settle();
  // A phase that waits for what never comes ends at its time limit.
  while (!model.finished && model.ExpirePhaseLimit()) model.Settle();
  Outcome outcome;
  outcome.finished = model.finished;
  outcome.all_passed = steps.AllPassed();
  outcome.limits_expired = model.limits_expired;
  for (int i = 0; i < kStepCount; ++i) {
    if (!steps.IsPassed(static_cast<Step>(i))) outcome.not_passed.insert(static_cast<Step>(i));
  }
  outcome.allowlist_sent = model.allowlist_sent;
  outcome.clicks = model.clicks;
  outcome.made_inside_callbacks = model.made_inside_callbacks;
  steps.PrintSummary();
  outcome.lines = lines.str();
  return outcome;
}

// Each click waits for its page's paint (the model drops input before it), so one click per
// popup is enough.
TEST(RealCefPlan, ACorrectRendererPassesEveryStepInTimeAndEndsTheRun) {
  const Outcome outcome = RunPlan(Faults());
  EXPECT_TRUE(outcome.all_passed) << outcome.lines;
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.limits_expired, 0) << outcome.lines;
  EXPECT_EQ(outcome.allowlist_sent,
            (std::vector<std::string>{"zeltest://app", "https://app.zel.test"}));
  EXPECT_EQ(outcome.clicks, (std::map<Role, int>{{Role::kMain, 1}, {Role::kRefused, 1}}));
  EXPECT_NE(outcome.lines.find("real_cef_test: 19 of 19 steps seen\n"), std::string::npos)
      << outcome.lines;
}

// A browser closed inside the router's dispatch of a query is gone before the router stores
// that query; every phase change (and every click) runs as a task of its own instead.
TEST(RealCefPlan, NoBrowserIsCreatedClosedOrClickedFromInsideCefsCallbacks) {
  for (const Faults& faults : {Faults(), With(&Faults::keeper_never_opens),
                               With(&Faults::every_click_lost)}) {
    const Outcome outcome = RunPlan(faults);
    EXPECT_TRUE(outcome.finished) << outcome.lines;
    EXPECT_EQ(outcome.made_inside_callbacks, std::vector<std::string>()) << outcome.lines;
  }
}

struct ClickCase {
  const char* why;
  Faults faults;
  std::map<Role, int> clicks;
  bool all_passed;
};

TEST(RealCefPlan, AClickThatOpensNoPopupIsSentOnceMore) {
  const ClickCase cases[] = {
      {"the first click goes astray: the second opens the popup",
       With(&Faults::first_click_lost), {{Role::kMain, 2}, {Role::kRefused, 1}}, true},
      {"no click arrives: each is sent twice, then the phase ends at its limit",
       With(&Faults::every_click_lost), {{Role::kMain, 2}, {Role::kRefused, 2}}, false},
  };
  for (const ClickCase& c : cases) {
    const Outcome outcome = RunPlan(c.faults);
    EXPECT_EQ(outcome.clicks, c.clicks) << c.why << "\n" << outcome.lines;
    EXPECT_EQ(outcome.all_passed, c.all_passed) << c.why << "\n" << outcome.lines;
    EXPECT_TRUE(outcome.finished) << c.why;
  }
}

struct FaultCase {
  const char* name;
  Faults faults;
  std::set<Step> failing;
};

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

class RealCefPlanFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(RealCefPlanFaults, FailExactlyTheirStepsAndStillEndTheRun) {
  const FaultCase& fault = GetParam();
  const Outcome outcome = RunPlan(fault.faults);
  EXPECT_FALSE(outcome.all_passed);
  EXPECT_TRUE(outcome.finished) << outcome.lines;
  EXPECT_EQ(outcome.not_passed, fault.failing) << outcome.lines;
  EXPECT_NE(outcome.lines.find(" - FAILED\n"), std::string::npos) << outcome.lines;
}

INSTANTIATE_TEST_SUITE_P(
    EachFault, RealCefPlanFaults,
    ::testing::Values(FaultCase{"microtasks_before_the_bridge_exits",
                                With(&Faults::microtask_before_answer),
                                {Step::kSyncAnswerBeforeMicrotasks}},
                      FaultCase{"waiting_request_does_not_hold_its_channel",
                                With(&Faults::channel_not_held),
                                {Step::kWaitingRequestHoldsItsChannel}},
                      FaultCase{"no_bridge_while_the_first_page_is_cached",
                                With(&Faults::new_page_without_bridge),
                                {Step::kSameSiteNavigation}},
                      FaultCase{"messages_reach_the_cached_page",
                                With(&Faults::cached_page_answers),
                                {Step::kSameSiteNavigation, Step::kBackNavigation}},
                      FaultCase{"kept_functions_still_send",
                                With(&Faults::old_installation_sends),
                                {Step::kOldInstallationRefused}},
                      FaultCase{"kept_functions_silently_do_nothing",
                                With(&Faults::old_installation_silent),
                                {Step::kOldInstallationRefused}},
                      FaultCase{"kept_request_never_settles",
                                With(&Faults::old_request_pending),
                                {Step::kOldInstallationRefused}},
                      FaultCase{"fresh_process_bridges_a_refused_page",
                                With(&Faults::refused_page_bridged),
                                {Step::kRefusedOrigin}},
                      FaultCase{"popup_first_document_bridged",
                                With(&Faults::popup_first_document_bridged),
                                {Step::kRefusedPopup}},
                      FaultCase{"popup_never_opens",
                                With(&Faults::keeper_never_opens),
                                {Step::kNoBridgeInSecondBrowser, Step::kOldInstallationRefused}},
                      FaultCase{"zel_config_does_not_replace_the_list",
                                With(&Faults::config_does_not_replace),
                                {Step::kConfigReplacesExtraInfo}},
                      FaultCase{"no_click_reaches_a_page",
                                With(&Faults::every_click_lost),
                                {Step::kNoBridgeInSecondBrowser, Step::kOldInstallationRefused,
                                 Step::kRefusedPopup, Step::kConfigReplacesExtraInfo}}),
    // Not named `info`: GoogleTest expands this inside a function whose parameter has that
    // name, and MSVC's /W4 /WX refuses the hidden declaration (C4457).
    [](const ::testing::TestParamInfo<FaultCase>& fault) { return std::string(fault.param.name); });

// The documented bytes of two messages, and messages the arrival checks refuse.
TEST(RealCefWire, EncodesTheDocumentedBytesAndDecodesOnlyWholeMessages) {
  const std::vector<uint8_t> send_text = {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x02,
                                          0x00, 0x00, 0x00, 'c',  'h',  'a',  't',  'h',  'i'};
  EXPECT_EQ(EncodeWire(WireMessage{WireKind::kText, 0, "chat", "hi"}), send_text);
  const std::vector<uint8_t> request = {0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00,
                                        0x01, 0x00, 0x00, 0x00, 'd',  'b',  'q'};
  EXPECT_EQ(EncodeWire(WireMessage{WireKind::kRequest, 1, "db", "q"}), request);

  const WireMessage reply{WireKind::kReply, 0xA1B2C3D4u, "db", std::string("\x00\xFF", 2)};
  const std::vector<uint8_t> bytes = EncodeWire(reply);
  const std::optional<WireMessage> decoded = DecodeWire(bytes.data(), bytes.size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->kind, reply.kind);
  EXPECT_EQ(decoded->request_id, reply.request_id);
  EXPECT_EQ(decoded->channel, reply.channel);
  EXPECT_EQ(decoded->payload, reply.payload);

  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  std::vector<uint8_t> version_2 = bytes;
  version_2[0] = 2;
  std::vector<uint8_t> kind_5 = bytes;
  kind_5[1] = 5;
  const std::vector<uint8_t> channel_256 =
      EncodeWire(WireMessage{WireKind::kText, 0, std::string(256, 'c'), ""});
  for (const auto& [name, refused] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
           {"one byte more than the lengths say", longer},
           {"one byte less", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
           {"shorter than the header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 11)},
           {"version 2", version_2},
           {"kind 5", kind_5},
           {"a channel of 256 bytes", channel_256}}) {
    EXPECT_FALSE(DecodeWire(refused.data(), refused.size())) << name;
  }
}

}  // namespace
}  // namespace real_cef_test
