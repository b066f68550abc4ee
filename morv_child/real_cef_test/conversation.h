// The plan of the real-CEF end-to-end run, as the test's browser process plays it: phases
// in a fixed order, each opened by an action (a new browser, a navigation, a click), each
// closed when all its steps are decided or after a time limit, so that one stuck phase
// does not hide what the later ones would show. No CEF here: what arrives is handed in as
// plain data, and what the run does goes out through HostActions.
//
// What arrives comes from inside CEF's callbacks (the message router's dispatch of a query,
// a process message, a paint). Nothing that creates, closes or clicks into a browser runs
// there: a windowless browser closed inside the router's dispatch is destroyed before the
// router stores the query it is dispatching. Phase changes and clicks are posted as timers
// of 0 ms and run as tasks of their own.
#ifndef MORV_CHILD_REAL_CEF_TEST_CONVERSATION_H_
#define MORV_CHILD_REAL_CEF_TEST_CONVERSATION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "morv_child/real_cef_test/click_timing.h"
#include "morv_child/real_cef_test/step_book.h"
#include "morv_child/real_cef_test/test_wire.h"

namespace real_cef_test {

// The browsers of the run, by the part they play.
enum class Role { kMain, kKeeper, kRefused, kRefusedPopup };

// What the run asks of the browser process; TestClient does it with CEF.
class HostActions {
 public:
  virtual ~HostActions() = default;
  virtual void CreateBrowser(Role role, const std::string& url) = 0;
  virtual void CloseBrowser(Role role) = 0;
  virtual void LoadUrl(Role role, const std::string& url) = 0;
  virtual void GoBack(Role role) = 0;
  // A left click in the middle of the browser's view, as a user's.
  virtual void Click(Role role) = 0;
  // To the browser's main frame: a "ZEL" message in shared memory, or "ZEL_CONFIG".
  virtual void SendZel(Role role, const WireMessage& message) = 0;
  virtual void SendZelConfig(Role role, const std::vector<std::string>& allowlist) = 0;
  virtual void AnswerQuery(int64_t query_id, const std::string& answer) = 0;
  // Conversation::OnTimer(token) after `delay_ms`, as a task of its own (also for 0 ms).
  virtual void StartTimer(int token, int delay_ms) = 0;
  // Every phase is over.
  virtual void Finish() = 0;
};

class Conversation {
 public:
  // How long a phase may take before the run moves on.
  static constexpr int kPhaseLimitMs = 30000;
  // How long the run waits, after a kept function was called, for a message it must not send.
  static constexpr int kQuietAfterStaleCallsMs = 1500;

  Conversation(HostActions& host, StepBook& steps);

  void Start();
  // The main frame of a browser finished loading (CefLoadHandler::OnLoadEnd).
  void OnPageLoaded(Role role, const std::string& url, int http_status);
  // A message router query from a page.
  void OnQuery(Role role, int64_t query_id, const std::string& request);
  // A "ZEL" message from a page, decoded.
  void OnZel(Role role, const WireMessage& message);
  // The browser painted its view (CefRenderHandler::OnPaint).
  void OnPainted(Role role);
  // A page of the browser asked for a popup (CefLifeSpanHandler::OnBeforePopup).
  void OnPopupRequested(Role opener);
  void OnTimer(int token);

  bool Finished() const { return phase_ == Phase::kDone; }

 private:
  enum class Phase { kConversation, kCrossSite, kSameSite, kBack, kKeeper, kRefused, kDone };

  // What a page reports on every showing: "ready|name|href|origin|typeof zelBridge|persisted".
  struct Ready {
    std::string page;
    std::string href;
    std::string origin;
    std::string bridge;
    bool persisted = false;
  };

  void BeginPhase(Phase phase);
  // Posts the end of the phase once all its steps are decided; EndPhase runs it.
  void EndPhaseIfDecided();
  void EndPhase();
  bool PhaseDecided() const;
  static const char* PhaseName(Phase phase);
  static std::vector<Step> PhaseSteps(Phase phase);

  void OnReady(Role role, const Ready& ready);
  void OnFirstPageReady(const Ready& ready);
  void JudgeSchemePage();
  void SendConversation();
  void OnConversationMessage(const WireMessage& message);
  // Records one event of an ordered pair or triple; decides `step` once all are there.
  void NoteOrder(std::vector<std::string>& order, const std::string& event, Step step,
                 const std::vector<std::string>& expected);

  void CheckSitePage(Step step, const std::string& page, const Ready& ready);
  void OnSitePageMessage(const WireMessage& message);
  void JudgeSitePage();

  void OnKeeperReady(int64_t query_id, const std::string& bridge, const std::string& note);
  void OnStaleReport(const std::string& sent, const std::string& requested);
  void JudgeStaleCalls();

  void OnRefusedPopupSeen();
  void AllowRefusedPage();

  // A click that should open a popup, sent when ClickTiming says so.
  void WantClick(Role role);
  void PostClick(Role role);
  void SendClick();
  void OnClickRetryDue();
  ClickTiming& ClicksOf(Role role) { return role == Role::kMain ? main_clicks_ : refused_clicks_; }

  uint32_t NextHostRequestId();
  void Send(Role role, WireKind kind, uint32_t id, const std::string& channel,
            const std::string& payload);

  HostActions& host_;
  StepBook& steps_;
  Phase phase_ = Phase::kConversation;
  int phase_generation_ = 0;
  bool phase_end_posted_ = false;
  uint32_t next_host_request_id_ = 2;  // the host's own ids: even, to tell them apart

  // What the main browser showed last.
  std::string main_page_;
  std::string main_bridge_;

  // The conversation page.
  int first_load_status_ = 0;
  bool first_ready_seen_ = false;
  Ready first_ready_;
  uint32_t ask_id_ = 0;
  uint32_t refuse_id_ = 0;
  uint32_t sync_id_ = 0;
  uint32_t no_handler_id_ = 0;
  bool refuse_ok_ = false;
  bool no_handler_ok_ = false;
  std::vector<std::string> ask_order_;
  std::vector<std::string> sync_order_;

  // The site pages: which one is checked now, and what came back from it.
  Step site_step_ = Step::kCount;
  std::string site_page_;
  std::string site_detail_;
  uint32_t whoami_id_ = 0;
  std::string whoami_answer_;
  std::string site_echo_;

  // Clicks into the main browser (a.html opens the keeper) and into refused.html's browser.
  ClickTiming main_clicks_;
  ClickTiming refused_clicks_;
  Role click_role_ = Role::kMain;

  // The keeper popup and the calls through the first page's old installation.
  bool keeper_clicked_ = false;
  int64_t keeper_query_ = -1;
  std::string stale_sent_;
  std::string stale_requested_;
  bool stale_message_arrived_ = false;

  // The refused page and its popup.
  std::string refused_first_document_;
  std::string refused_popup_page_;
  int64_t recheck_query_ = -1;
};

}  // namespace real_cef_test

#endif  // MORV_CHILD_REAL_CEF_TEST_CONVERSATION_H_
