/*
 * Drives the end-to-end run as a row of phases, each with steps it must decide before the next may
 * begin. Events from the browsers (loads, paints, queries, shown pages, bridge messages, timers)
 * come in through the On* methods, which judge steps in the StepBook and act through HostActions.
 * The handlers of loads, queries and messages end by checking whether the phase's steps are all
 * decided. Timers carry the phase generation in their token, so a timer from an earlier phase is
 * ignored. A phase ends through a zero-delay timer and closes the browsers it opened; the next
 * phase then begins with a new generation, a time limit and forgotten clicks.
 */
#include "morv_child/real_cef_test/conversation.h"

#include <iterator>

#include "morv_child/real_cef_test/test_plan.h"

namespace real_cef_test {

namespace {

// Timer tokens: the phase's generation times ten, plus what the timer is for. A timer of an
// earlier phase finds another generation and does nothing.
constexpr int kPhaseLimitTimer = 0;
constexpr int kStaleQuietTimer = 1;
constexpr int kPhaseEndTimer = 2;
// With generation 4, the click timer's token is 43: 43 / 10 gives 4 and 43 % 10 gives 3, so
// OnTimer recovers both the generation and the kind.
constexpr int kClickTimer = 3;
constexpr int kClickRetryTimer = 4;

// "héllo ✓ 😀": two-, three- and four-byte UTF-8, written as bytes so that no source
// encoding stands in between.
constexpr char kEchoText[] = "h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9F\x98\x80";
// Built with an explicit length because both hold a zero byte: built from a bare char pointer,
// kBytesOut would stop at its first byte and be empty, and kBytesBack would be four bytes long.
// kBytesBack is what the page must send back on "bytes".
const std::string kBytesOut("\x00\x01\x7F\xFE\xFF", 5);
const std::string kBytesBack("\x01\x02\x80\xFF\x00", 5);

// Cuts at every separator and always returns at least one field: "" gives {""}, "a||b" gives {"a",
// "", "b"}, and a trailing separator adds an empty last field. On the last pass end is npos, and
// substr clamps that count to the rest of the text. OnQuery reads fields[0] without a check
// because of this.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    fields.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

// Compares at most prefix.size() bytes from the start; a text shorter than the prefix compares
// unequal and answers false.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Two lowercase digits per byte, with a space between bytes: the bytes 0x00 0xFF give "00 ff".
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!hex.empty()) hex += ' ';
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// Adds the separator only once text has content: {"a", "b"} with ", then " gives "a, then b".
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

}  // namespace

// Keeps references only, so the host actions and the step book must outlive the conversation.
Conversation::Conversation(HostActions& host, StepBook& steps) : host_(host), steps_(steps) {}

// The first phase creates the main browser; everything after that follows from the events the host
// feeds in.
void Conversation::Start() { BeginPhase(Phase::kConversation); }

// ---- Phases --------------------------------------------------------------------------------

const char* Conversation::PhaseName(Phase phase) {
  // Used only for notes in the step book; a value outside the enumerators gives "?".
  switch (phase) {
    case Phase::kConversation:
      return "the conversation on zeltest://app/first.html";
    case Phase::kCrossSite:
      return "navigation to https://app.zel.test/a.html";
    case Phase::kSameSite:
      return "navigation to https://app.zel.test/b.html";
    case Phase::kBack:
      return "back to a.html";
    case Phase::kKeeper:
      return "a popup keeps a.html's bridge functions while a.html goes away";
    case Phase::kRefused:
      return "zeltest://other/refused.html, outside the allowlist, and its popup";
    case Phase::kDone:
      return "done";
  }
  return "?";
}

// The steps a phase must decide before it may end; kDone has none.
std::vector<Step> Conversation::PhaseSteps(Phase phase) {
  switch (phase) {
    case Phase::kConversation:
      return {Step::kSchemePage,
              Step::kBridgeOnAllowedPage,
              Step::kTextBothWays,
              Step::kBinaryBothWays,
              Step::kPageRequest,
              Step::kHostRequestPromise,
              Step::kErrorHostToPage,
              Step::kErrorPageToHost,
              Step::kWaitingRequestHoldsItsChannel,
              Step::kSyncAnswerBeforeMicrotasks,
              Step::kRouterQuery};
    case Phase::kCrossSite:
      return {Step::kCrossSiteNavigation};
    case Phase::kSameSite:
      return {Step::kSameSiteNavigation};
    case Phase::kBack:
      return {Step::kBackNavigation};
    case Phase::kKeeper:
      return {Step::kNoBridgeInSecondBrowser, Step::kOldInstallationRefused};
    case Phase::kRefused:
      return {Step::kRefusedOrigin, Step::kRefusedPopup, Step::kConfigReplacesExtraInfo};
    case Phase::kDone:
      break;
  }
  return {};
}

// True once IsDecided holds for every step of the current phase.
bool Conversation::PhaseDecided() const {
  for (Step step : PhaseSteps(phase_)) {
    if (!steps_.IsDecided(step)) return false;
  }
  return true;
}

// The generation rises before any timer starts, so every timer of the earlier phase finds a stale
// generation in OnTimer. Clicks wanted by the earlier phase are forgotten, so a paint now cannot
// send them.
void Conversation::BeginPhase(Phase phase) {
  phase_ = phase;
  ++phase_generation_;
  phase_end_posted_ = false;
  main_clicks_.Forget();
  refused_clicks_.Forget();
  steps_.Note(std::string("phase: ") + PhaseName(phase));
  // kDone starts no timer and no browser; the host is only told to finish.
  if (phase == Phase::kDone) {
    host_.Finish();
    return;
  }
  // When this limit fires, whatever the phase has not yet decided is failed, so a phase whose
  // pages stay silent still ends.
  host_.StartTimer(phase_generation_ * 10 + kPhaseLimitTimer, kPhaseLimitMs);
  switch (phase) {
    case Phase::kConversation:
      host_.CreateBrowser(Role::kMain, kFirstPage);
      break;
    case Phase::kCrossSite:
      // site_step_ and site_page_ tell OnReady which page to check and which step it decides; the
      // back phase expects a.html again.
      site_step_ = Step::kCrossSiteNavigation;
      site_page_ = "a.html";
      host_.LoadUrl(Role::kMain, kPageA);
      break;
    case Phase::kSameSite:
      site_step_ = Step::kSameSiteNavigation;
      site_page_ = "b.html";
      host_.LoadUrl(Role::kMain, kPageB);
      break;
    case Phase::kBack:
      site_step_ = Step::kBackNavigation;
      site_page_ = "a.html";
      host_.GoBack(Role::kMain);
      break;
    case Phase::kKeeper:
      // a.html's click opens the popup: the a.html shown now, if it has its bridge, else a
      // fresh one.
      if (main_page_ == "a.html" && main_bridge_ == "object") {
        // keeper_clicked_ keeps OnReady from clicking a second time when a.html reports itself
        // shown.
        keeper_clicked_ = true;
        WantClick(Role::kMain);
      } else {
        // The freshly loaded a.html is clicked from OnReady once it reports itself shown.
        host_.LoadUrl(Role::kMain, kPageA);
      }
      break;
    case Phase::kRefused:
      host_.CreateBrowser(Role::kRefused, kRefusedPage);
      break;
    case Phase::kDone:
      break;
  }
}

// The end goes through a zero-delay timer, so EndPhase runs from OnTimer and not inside the
// handler that decided the last step. phase_end_posted_ keeps later events of the same phase from
// posting a second end.
void Conversation::EndPhaseIfDecided() {
  if (phase_ == Phase::kDone || phase_end_posted_ || !PhaseDecided()) return;
  phase_end_posted_ = true;
  host_.StartTimer(phase_generation_ * 10 + kPhaseEndTimer, 0);
}

// Closes only the browsers these phases opened, then begins the phase whose enumerator value is
// one higher, so the phases run in the order of their values.
void Conversation::EndPhase() {
  const Phase ending = phase_;
  if (ending == Phase::kKeeper) host_.CloseBrowser(Role::kKeeper);
  if (ending == Phase::kRefused) {
    host_.CloseBrowser(Role::kRefusedPopup);
    host_.CloseBrowser(Role::kRefused);
  }
  BeginPhase(static_cast<Phase>(static_cast<int>(ending) + 1));
}

void Conversation::OnTimer(int token) {
  // Timers of an earlier generation, and any that fire after kDone, are dropped. End, click and
  // retry timers return at once; the quiet and limit timers decide steps and then check whether
  // the phase can end.
  if (token / 10 != phase_generation_ || phase_ == Phase::kDone) return;  // an earlier phase's
  switch (token % 10) {
    case kPhaseEndTimer:
      EndPhase();
      return;
    case kClickTimer:
      SendClick();
      return;
    case kClickRetryTimer:
      OnClickRetryDue();
      return;
    case kStaleQuietTimer:
      JudgeStaleCalls();
      break;
    case kPhaseLimitTimer:
      // Every step still open is failed, which decides the whole phase, so the EndPhaseIfDecided
      // below posts its end.
      steps_.Note(std::string("time limit of the phase reached: ") + PhaseName(phase_));
      for (Step step : PhaseSteps(phase_)) {
        if (!steps_.IsDecided(step)) steps_.Fail(step, "not seen within the phase's time limit");
      }
      break;
    default:
      return;
  }
  EndPhaseIfDecided();
}

// ---- Clicks that open popups ----------------------------------------------------------------

void Conversation::WantClick(Role role) {
  // A click is posted only if ClickTiming finds the page painted since it was shown; otherwise
  // OnPainted posts it later.
  if (ClicksOf(role).Want()) PostClick(role);
}

void Conversation::PostClick(Role role) {
  // SendClick and the retry both read click_role_, so both go to the role of the latest post.
  click_role_ = role;
  host_.StartTimer(phase_generation_ * 10 + kClickTimer, 0);
}

void Conversation::SendClick() {
  // After each click the retry timer starts; when it fires, OnClickRetryDue clicks again only if
  // the popup has not been asked for.
  host_.Click(click_role_);
  host_.StartTimer(phase_generation_ * 10 + kClickRetryTimer, ClickTiming::kRetryAfterMs);
}

void Conversation::OnClickRetryDue() {
  // ClickTiming answers true only after exactly one click and while the click is still wanted. The
  // second click starts no timer, so there is never a third.
  if (!ClicksOf(click_role_).OnRetryDue()) return;
  steps_.Note("no popup was asked for after the click; clicking once more");
  host_.Click(click_role_);
}

void Conversation::OnPainted(Role role) {
  // Only the main and refused browsers are clicked into, so paints from popups and the keeper are
  // ignored.
  if (phase_ == Phase::kDone || (role != Role::kMain && role != Role::kRefused)) return;
  if (ClicksOf(role).OnPainted()) PostClick(role);
}

void Conversation::OnPopupRequested(Role opener) {
  // Ends the want, so the pending retry finds nothing to do.
  if (opener == Role::kMain || opener == Role::kRefused) ClicksOf(opener).OnPopupAsked();
}

uint32_t Conversation::NextHostRequestId() {
  // Ids step by two and so keep the parity of the first one; the page's own request ids are
  // checked to be odd in OnConversationMessage.
  const uint32_t id = next_host_request_id_;
  next_host_request_id_ += 2;
  return id;
}

void Conversation::Send(Role role, WireKind kind, uint32_t id, const std::string& channel,
                        const std::string& payload) {
  // Every message to a page goes through here as one WireMessage built from the four fields.
  host_.SendZel(role, WireMessage{kind, id, channel, payload});
}

// ---- What arrives ---------------------------------------------------------------------------

void Conversation::OnPageLoaded(Role role, const std::string& url, int http_status) {
  steps_.Note("loaded " + url + " (status " + std::to_string(http_status) + ")");
  // Only the main browser's first load of the first page is kept; first_load_status_ at 0 means
  // none yet. The scheme step is judged by whichever of this load and the page's ready report
  // comes second.
  if (role == Role::kMain && url == kFirstPage && first_load_status_ == 0) {
    first_load_status_ = http_status;
    JudgeSchemePage();
  }
  EndPhaseIfDecided();
}

void Conversation::OnQuery(Role role, int64_t query_id, const std::string& request) {
  // Requests are fields split at "|", the kind first. A known kind with the wrong field count ends
  // as an unexpected query and is still answered "ok".
  const std::vector<std::string> fields = Split(request, '|');
  const std::string& kind = fields[0];
  // The keeper's query stays open: OnKeeperReady answers it at once only when nothing was kept;
  // otherwise it waits for b.html.
  if (kind == "keeper-ready" && role == Role::kKeeper && fields.size() == 3) {
    OnKeeperReady(query_id, fields[1], fields[2]);  // answered later
    EndPhaseIfDecided();
    return;
  }
  if (kind == "recheck" && role == Role::kRefused) {
    // Answered once the popup was judged: the new allowlist would bridge its documents too.
    recheck_query_ = query_id;
    // If the popup is not judged yet, OnRefusedPopupSeen answers the held query later.
    if (steps_.IsDecided(Step::kRefusedPopup)) AllowRefusedPage();
    return;
  }
  // Every other query is answered at once: a ready query with "go", the rest with "ok".
  host_.AnswerQuery(query_id, kind == "ready" ? "go" : "ok");
  if (kind == "ready" && fields.size() == 6) {
    // Fields 1 to 5 fill Ready in order; the last counts as persisted only when it reads "true".
    OnReady(role, Ready{fields[1], fields[2], fields[3], fields[4], fields[5] == "true"});
  } else if (kind == "router-answer" && role == Role::kMain && fields.size() == 2) {
    if (fields[1] == "go") {
      steps_.Pass(Step::kRouterQuery, "the page's query was answered \"go\"");
    } else {
      steps_.Fail(Step::kRouterQuery, "the page got " + Quoted(fields[1]));
    }
  } else if (kind == "stale" && role == Role::kKeeper && fields.size() == 3) {
    OnStaleReport(fields[1], fields[2]);
  } else if (kind == "rechecked" && role == Role::kRefused && fields.size() == 2) {
    if (fields[1] == "object") {
      steps_.Pass(Step::kConfigReplacesExtraInfo, "typeof zelBridge is now \"object\"");
    } else {
      steps_.Fail(Step::kConfigReplacesExtraInfo,
                  "typeof zelBridge after the ZEL_CONFIG is " + Quoted(fields[1]));
    }
  } else if (kind == "opened" && role == Role::kRefused && fields.size() == 2) {
    // The refused popup step needs both this report and popup.html's own; OnRefusedPopupSeen
    // judges when the second of them arrives.
    refused_first_document_ = fields[1];
    steps_.Note("refused.html opened its popup; typeof zelBridge in its first document: " +
                Quoted(fields[1]));
    OnRefusedPopupSeen();
  } else {
    steps_.Note("unexpected query: " + Quoted(request));
  }
  EndPhaseIfDecided();
}

// Dispatches a shown page by browser, page and phase. Only main-browser pages update main_page_
// and main_bridge_, which BeginPhase reads to decide whether the keeper phase can click at once.
void Conversation::OnReady(Role role, const Ready& ready) {
  steps_.Note("shown: " + ready.href + ", typeof zelBridge " + Quoted(ready.bridge) +
              (ready.persisted ? ", from the back-forward cache" : ""));
  // A new page is shown, so paints from before no longer make a click due.
  if (role == Role::kMain || role == Role::kRefused) ClicksOf(role).OnShown();
  if (role == Role::kRefusedPopup && ready.page == "popup.html") {
    refused_popup_page_ = ready.bridge;
    OnRefusedPopupSeen();
    return;
  }
  if (role == Role::kRefused && ready.page == "refused.html" && phase_ == Phase::kRefused) {
    if (ready.bridge == "undefined") {
      steps_.Pass(Step::kRefusedOrigin, "typeof zelBridge is \"undefined\"");
    } else {
      steps_.Fail(Step::kRefusedOrigin, "typeof zelBridge is " + Quoted(ready.bridge));
    }
    // refused.html is then clicked to open its popup, whose documents are judged for a bridge too.
    WantClick(Role::kRefused);
    return;
  }
  if (role != Role::kMain) return;
  main_page_ = ready.page;
  main_bridge_ = ready.bridge;
  if (ready.page == "first.html" && phase_ == Phase::kConversation) {
    OnFirstPageReady(ready);
  } else if (ready.page == site_page_ && (phase_ == Phase::kCrossSite ||
                                          phase_ == Phase::kSameSite || phase_ == Phase::kBack)) {
    CheckSitePage(site_step_, site_page_, ready);
  } else if (phase_ == Phase::kKeeper && ready.page == "a.html" && !keeper_clicked_) {
    keeper_clicked_ = true;
    WantClick(Role::kMain);
  } else if (phase_ == Phase::kKeeper && ready.page == "b.html" && keeper_query_ >= 0) {
    steps_.Note("a.html has gone; the popup now calls the functions it kept");
    host_.AnswerQuery(keeper_query_, "go");
    keeper_query_ = -1;
  }
}

void Conversation::OnZel(Role role, const WireMessage& message) {
  steps_.Note("from the " + std::string(role == Role::kMain ? "main browser" : "another browser") +
              ": " + Describe(message));
  // Messages on "stale" come through a.html's old installation after it went away. Any arrival
  // counts against kOldInstallationRefused in JudgeStaleCalls, and one that comes after the step
  // passed is failed here.
  if (message.channel == "stale") {
    stale_message_arrived_ = true;
    if (steps_.IsPassed(Step::kOldInstallationRefused)) {
      steps_.Fail(Step::kOldInstallationRefused,
                  "a message sent through the old installation arrived late: " + Describe(message));
    }
  } else if (role != Role::kMain) {
    // Only the main browser's pages have a bridge.
  } else if (phase_ == Phase::kConversation) {
    OnConversationMessage(message);
  } else if (phase_ == Phase::kCrossSite || phase_ == Phase::kSameSite || phase_ == Phase::kBack) {
    OnSitePageMessage(message);
  }
  EndPhaseIfDecided();
}

// ---- The conversation page -----------------------------------------------------------------

void Conversation::OnFirstPageReady(const Ready& ready) {
  // Only the first ready of first.html counts, so the conversation is sent once.
  if (first_ready_seen_) return;
  first_ready_seen_ = true;
  first_ready_ = ready;
  JudgeSchemePage();
  // Without a bridge, every conversation step but two fails at once, so the phase ends without
  // waiting for its time limit. The scheme step is judged from load and location, and the router
  // answer arrives as a query, not a bridge message.
  if (ready.bridge != "object") {
    steps_.Fail(Step::kBridgeOnAllowedPage, "typeof zelBridge is " + Quoted(ready.bridge));
    for (Step step : PhaseSteps(Phase::kConversation)) {
      if (step != Step::kSchemePage && step != Step::kRouterQuery) {
        steps_.Fail(step, "the page has no zelBridge");
      }
    }
    return;
  }
  steps_.Pass(Step::kBridgeOnAllowedPage, "typeof zelBridge is \"object\"; ZEL_CONFIG sent now");
  // The allowlist goes to the page before the first message of the conversation.
  host_.SendZelConfig(Role::kMain,
                      std::vector<std::string>(std::begin(kAllowlist), std::end(kAllowlist)));
  SendConversation();
}

void Conversation::JudgeSchemePage() {
  // Waits for both the load status and the ready report. Status 200 with location kFirstPage and
  // origin kFirstOrigin passes; a 404 or another location fails, with what was seen.
  if (!first_ready_seen_ || first_load_status_ == 0) return;
  const std::string seen = "status " + std::to_string(first_load_status_) + ", location " +
                           first_ready_.href + ", origin " + first_ready_.origin;
  if (first_load_status_ == 200 && first_ready_.href == kFirstPage &&
      first_ready_.origin == kFirstOrigin) {
    steps_.Pass(Step::kSchemePage, seen);
  } else {
    steps_.Fail(Step::kSchemePage, seen);
  }
}

void Conversation::SendConversation() {
  // All four ids are taken before anything is sent, so answers can be matched to requests in
  // whatever order they come back.
  ask_id_ = NextHostRequestId();
  refuse_id_ = NextHostRequestId();
  sync_id_ = NextHostRequestId();
  no_handler_id_ = NextHostRequestId();
  Send(Role::kMain, WireKind::kText, 0, "echo", kEchoText);
  Send(Role::kMain, WireKind::kBinary, 0, "bytes", kBytesOut);
  // The page answers "ask" only when "release" arrives: "behind" must wait for that answer,
  // "release" must not.
  Send(Role::kMain, WireKind::kRequest, ask_id_, "ask", "q");
  Send(Role::kMain, WireKind::kText, 0, "ask", "behind");
  Send(Role::kMain, WireKind::kText, 0, "release", "now");
  // refuse and no-handler must come back as errors, sync as a reply that arrives before the text
  // its microtask sends.
  Send(Role::kMain, WireKind::kRequest, refuse_id_, "refuse", "r");
  Send(Role::kMain, WireKind::kRequest, sync_id_, "sync", "s");
  Send(Role::kMain, WireKind::kRequest, no_handler_id_, "no-handler", "x");
  // Asks the page to send its own requests, page-ask and page-refuse, which the host then answers.
  Send(Role::kMain, WireKind::kText, 0, "page-requests", "question");
}

// Collects events until there are as many as expected, then judges the step once on their order;
// later events only lengthen the list. Release text, ask answer, then behind passes
// kWaitingRequestHoldsItsChannel; the ask answer first fails it.
void Conversation::NoteOrder(std::vector<std::string>& order, const std::string& event, Step step,
                             const std::vector<std::string>& expected) {
  order.push_back(event);
  if (order.size() != expected.size()) return;
  if (order == expected) {
    steps_.Pass(step, Joined(order, ", then "));
  } else {
    steps_.Fail(step, "the host saw " + Joined(order, ", then "));
  }
}

void Conversation::OnConversationMessage(const WireMessage& m) {
  static const std::vector<std::string> kAskOrder = {
      "the other channel's text", "the answer to the waiting request", "the text held behind it"};
  static const std::vector<std::string> kSyncOrder = {"the answer", "the text its microtask sent"};
  // A reply or an error, matched to the host's requests by id alone.
  const bool request_answer = m.kind == WireKind::kReply || m.kind == WireKind::kError;
  if (m.kind == WireKind::kText && m.channel == "echo") {
    if (m.payload == std::string("echo:") + kEchoText) {
      steps_.Pass(Step::kTextBothWays, Quoted(m.payload));
    } else {
      steps_.Fail(Step::kTextBothWays, "came back as " + Quoted(m.payload));
    }
  } else if (m.kind == WireKind::kBinary && m.channel == "bytes") {
    if (m.payload == kBytesBack) {
      steps_.Pass(Step::kBinaryBothWays, Hex(kBytesOut) + " came back as " + Hex(m.payload));
    } else {
      steps_.Fail(Step::kBinaryBothWays, "came back as " + Hex(m.payload));
    }
  } else if (request_answer && m.request_id == ask_id_) {
    if (m.kind == WireKind::kReply && m.payload == "answer:q") {
      steps_.Pass(Step::kHostRequestPromise,
                  "request " + std::to_string(ask_id_) + " answered " + Quoted(m.payload));
    } else {
      steps_.Fail(Step::kHostRequestPromise, "answered with " + Describe(m));
    }
    NoteOrder(ask_order_, "the answer to the waiting request", Step::kWaitingRequestHoldsItsChannel,
              kAskOrder);
  } else if (m.kind == WireKind::kText && m.channel == "release") {
    if (m.payload != "released:now") {
      steps_.Fail(Step::kWaitingRequestHoldsItsChannel,
                  "\"release\" came back as " + Quoted(m.payload));
    }
    NoteOrder(ask_order_, "the other channel's text", Step::kWaitingRequestHoldsItsChannel,
              kAskOrder);
  } else if (m.kind == WireKind::kText && m.channel == "ask") {
    if (m.payload != "held:behind") {
      steps_.Fail(Step::kWaitingRequestHoldsItsChannel,
                  "\"ask\" came back as " + Quoted(m.payload));
    }
    NoteOrder(ask_order_, "the text held behind it", Step::kWaitingRequestHoldsItsChannel,
              kAskOrder);
  } else if (request_answer && (m.request_id == refuse_id_ || m.request_id == no_handler_id_)) {
    const bool refuse = m.request_id == refuse_id_;
    const std::string expected = refuse ? "refused:r" : "NO_HANDLER:no-handler";
    if (m.kind != WireKind::kError || m.payload != expected) {
      steps_.Fail(Step::kErrorPageToHost,
                  "expected the error " + Quoted(expected) + ", got " + Describe(m));
    }
    (refuse ? refuse_ok_ : no_handler_ok_) = true;
    if (refuse_ok_ && no_handler_ok_) {
      steps_.Pass(Step::kErrorPageToHost, "\"refused:r\" and \"NO_HANDLER:no-handler\"");
    }
  } else if (request_answer && m.request_id == sync_id_) {
    if (m.kind != WireKind::kReply || m.payload != "sync:s") {
      steps_.Fail(Step::kSyncAnswerBeforeMicrotasks, "answered with " + Describe(m));
    }
    NoteOrder(sync_order_, "the answer", Step::kSyncAnswerBeforeMicrotasks, kSyncOrder);
  } else if (m.kind == WireKind::kText && m.channel == "sync-micro") {
    if (m.payload != "microtask:s") {
      steps_.Fail(Step::kSyncAnswerBeforeMicrotasks, "the microtask sent " + Quoted(m.payload));
    }
    NoteOrder(sync_order_, "the text its microtask sent", Step::kSyncAnswerBeforeMicrotasks,
              kSyncOrder);
  } else if (m.kind == WireKind::kRequest &&
             (m.channel == "page-ask" || m.channel == "page-refuse")) {
    const Step step = m.channel == "page-ask" ? Step::kPageRequest : Step::kErrorHostToPage;
    // The page's ids must be odd; the reply still goes back either way, so the page's promise
    // settles.
    if (m.request_id % 2 == 0) {
      steps_.Fail(step, "the page's request id " + std::to_string(m.request_id) + " is even");
    }
    // The page then reports how its promise settled on a text message of the same channel, judged
    // below.
    if (m.channel == "page-ask") {
      Send(Role::kMain, WireKind::kReply, m.request_id, m.channel, "host-answer");
    } else {
      Send(Role::kMain, WireKind::kError, m.request_id, m.channel, "host says no");
    }
  } else if (m.kind == WireKind::kText && m.channel == "page-ask") {
    if (m.payload == "resolved:host-answer") {
      steps_.Pass(Step::kPageRequest, "the promise resolved with \"host-answer\"");
    } else {
      steps_.Fail(Step::kPageRequest, "the page reported " + Quoted(m.payload));
    }
  } else if (m.kind == WireKind::kText && m.channel == "page-refuse") {
    if (m.payload == "rejected:host says no") {
      steps_.Pass(Step::kErrorHostToPage, "the promise was rejected with \"host says no\"");
    } else {
      steps_.Fail(Step::kErrorHostToPage, "the page reported " + Quoted(m.payload));
    }
  } else {
    steps_.Note("not part of the conversation: " + Describe(m));
  }
}

// ---- The pages of one site -----------------------------------------------------------------

void Conversation::CheckSitePage(Step step, const std::string& page, const Ready& ready) {
  // site_detail_ is kept for JudgeSitePage's text.
  site_detail_ = ready.persisted ? "restored from the back-forward cache" : "loaded";
  if (ready.bridge != "object") {
    steps_.Fail(step,
                page + " (" + site_detail_ + "): typeof zelBridge is " + Quoted(ready.bridge));
    return;
  }
  // A new id and cleared answers make replies to the previous site page's whoami miss the match,
  // so only this page's answers are judged.
  whoami_id_ = NextHostRequestId();
  whoami_answer_.clear();
  site_echo_.clear();
  Send(Role::kMain, WireKind::kRequest, whoami_id_, "whoami", "");
  Send(Role::kMain, WireKind::kText, 0, "echo", "hello");
}

void Conversation::OnSitePageMessage(const WireMessage& m) {
  // kCount means no site phase has set a step yet; once the step is decided, further messages
  // change nothing.
  if (site_step_ == Step::kCount || steps_.IsDecided(site_step_)) return;
  if ((m.kind == WireKind::kReply || m.kind == WireKind::kError) && m.request_id == whoami_id_) {
    if (m.kind == WireKind::kError) {
      steps_.Fail(site_step_, "the request was answered with " + Describe(m));
      return;
    }
    whoami_answer_ = m.payload;
  } else if (m.kind == WireKind::kText && m.channel == "echo") {
    site_echo_ = m.payload;
  } else {
    return;
  }
  JudgeSitePage();
}

void Conversation::JudgeSitePage() {
  // Empty means not yet arrived; the page is judged once both are in. For a.html, whoami answered
  // "a.html" and echo "echo:a.html:hello" pass.
  if (whoami_answer_.empty() || site_echo_.empty()) return;
  const std::string seen =
      "request answered by " + Quoted(whoami_answer_) + ", text echoed as " + Quoted(site_echo_);
  if (whoami_answer_ == site_page_ && site_echo_ == "echo:" + site_page_ + ":hello") {
    steps_.Pass(site_step_, site_page_ + " " + site_detail_ + ": " + seen);
  } else {
    steps_.Fail(site_step_, site_page_ + " " + site_detail_ + ": " + seen);
  }
}

// ---- The popup that keeps a.html's functions -----------------------------------------------

void Conversation::OnKeeperReady(int64_t query_id, const std::string& bridge,
                                 const std::string& note) {
  // The popup lives in a second browser without the bridge, so its own zelBridge must be
  // undefined.
  if (bridge == "undefined") {
    steps_.Pass(Step::kNoBridgeInSecondBrowser, "typeof zelBridge in the popup is \"undefined\"");
  } else {
    steps_.Fail(Step::kNoBridgeInSecondBrowser,
                "typeof zelBridge in the popup is " + Quoted(bridge));
  }
  // Anything but "kept" leaves no functions to try, so the step fails and the popup is released at
  // once.
  if (note != "kept") {
    steps_.Fail(Step::kOldInstallationRefused,
                "the popup could not keep a.html's functions: " + note);
    host_.AnswerQuery(query_id, "nothing to call");
    return;
  }
  // The popup is answered once b.html has taken a.html's place in the main browser.
  keeper_query_ = query_id;
  // Loading b.html replaces a.html; OnReady answers keeper_query_ when b.html is shown.
  host_.LoadUrl(Role::kMain, kPageB);
}

void Conversation::OnStaleReport(const std::string& sent, const std::string& requested) {
  stale_sent_ = sent;
  stale_requested_ = requested;
  steps_.Note("the popup reports: sendText " + sent + "; request " + requested);
  // Waits kQuietAfterStaleCallsMs before judging, so a message the old functions did manage to
  // send has time to arrive.
  host_.StartTimer(phase_generation_ * 10 + kStaleQuietTimer, kQuietAfterStaleCallsMs);
}

void Conversation::JudgeStaleCalls() {
  // sendText must have thrown a ZelBridge error, the request must have thrown or been rejected
  // with one, and nothing may have arrived on "stale".
  const bool send_refused = StartsWith(stale_sent_, "threw ZelBridge");
  const bool request_refused = StartsWith(stale_requested_, "threw ZelBridge") ||
                               StartsWith(stale_requested_, "rejected ZelBridge");
  const std::string seen = "sendText " + stale_sent_ + "; request " + stale_requested_ + "; " +
                           (stale_message_arrived_ ? "a message arrived" : "nothing arrived");
  if (send_refused && request_refused && !stale_message_arrived_) {
    steps_.Pass(Step::kOldInstallationRefused, seen);
  } else {
    steps_.Fail(Step::kOldInstallationRefused, seen);
  }
}

// ---- The refused page's popup --------------------------------------------------------------

void Conversation::OnRefusedPopupSeen() {
  // Called from both reports; an empty value means that report has not come yet.
  if (refused_first_document_.empty() || refused_popup_page_.empty()) return;
  const std::string seen = "first document " + Quoted(refused_first_document_) + ", popup.html " +
                           Quoted(refused_popup_page_);
  if (refused_first_document_ == "undefined" && refused_popup_page_ == "undefined") {
    steps_.Pass(Step::kRefusedPopup, seen);
  } else {
    steps_.Fail(Step::kRefusedPopup, seen);
  }
  // A recheck query that is already held is answered now that the popup is judged.
  if (recheck_query_ >= 0) AllowRefusedPage();
}

void Conversation::AllowRefusedPage() {
  // Sent to refused.html's frame before the answer, so it arrives first: the retry of the
  // "ZEL_CONFIG" bridges the page, its renderer having recorded no bridge.
  std::vector<std::string> allowlist(std::begin(kAllowlist), std::end(kAllowlist));
  allowlist.push_back("zeltest://other");
  host_.SendZelConfig(Role::kRefused, allowlist);
  host_.AnswerQuery(recheck_query_, "go");
  // -1 marks the recheck query as answered.
  recheck_query_ = -1;
}

}  // namespace real_cef_test
