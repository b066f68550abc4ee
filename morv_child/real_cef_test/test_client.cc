/*
 * Drives the windowless browsers of the run on CEF's UI thread. It maps each browser's identifier
 * to a Role and passes loads, paints, ZEL messages, router queries and popup requests to
 * conversation_. The conversation answers by calling CreateBrowser, Click, SendZel, AnswerQuery
 * and StartTimer. Timers reach the client through the shared ClientLink, which Shutdown cancels.
 * Once finishing_ is set, the conversation hears nothing more. Finish closes every browser, and
 * the message loop quits when browsers_ is empty or when the close limit fires, whichever comes
 * first.
 */
#include "morv_child/real_cef_test/test_client.h"

#include <cstring>
#include <vector>

#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_process_message.h"
#include "include/cef_shared_process_message_builder.h"
#include "include/cef_task.h"
#include "include/cef_values.h"
#include "morv_child/real_cef_test/test_plan.h"

namespace real_cef_test {

namespace {

// The view size is also where Click aims: its centre, 400,300.
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
// After Finish, how long closing browsers may take before the loop ends anyway.
constexpr int kCloseLimitMs = 10000;
// The client's own timers; the conversation's tokens are never negative.
constexpr int kCloseLimitToken = -1;
// Negative tokens let OnTimer tell the client's own timers from the conversation's.
constexpr int kRunLimitToken = -2;

const char* RoleName(Role role) {
  switch (role) {
    case Role::kMain:
      return "main browser";
    case Role::kKeeper:
      return "popup of a.html";
    case Role::kRefused:
      return "browser of refused.html";
    case Role::kRefusedPopup:
      return "popup of refused.html";
  }
  return "?";
}

// What every browser of the run is created with, popups included: the router of the
// pages' reports and the allowlist, for every renderer process that hosts the browser.
CefRefPtr<CefDictionaryValue> ExtraInfo() {
  // These names match the constructor's router config, so the renderer-side router and the
  // browser-side router use the same JavaScript functions.
  CefRefPtr<CefDictionaryValue> router = CefDictionaryValue::Create();
  router->SetString("js_query_function", kQueryFunction);
  router->SetString("js_cancel_function", kCancelFunction);
  CefRefPtr<CefListValue> routers = CefListValue::Create();
  routers->SetDictionary(0, router);
  CefRefPtr<CefListValue> allowlist = CefListValue::Create();
  size_t index = 0;
  for (const char* entry : kAllowlist) allowlist->SetString(index++, entry);
  CefRefPtr<CefDictionaryValue> info = CefDictionaryValue::Create();
  info->SetList("router_configs", routers);
  info->SetList("zel_allowlist", allowlist);
  return info;
}

// Holds the link, not the client, so a task that fires after Shutdown can find the client gone.
class TimerTask : public CefTask {
 public:
  TimerTask(CefRefPtr<ClientLink> link, int token) : link_(link), token_(token) {}
  void Execute() override {
    // A null client() means the run is over, and the timer does nothing.
    if (TestClient* client = link_->client()) client->OnTimer(token_);
  }

 private:
  CefRefPtr<ClientLink> link_;
  int token_;

  IMPLEMENT_REFCOUNTING(TimerTask);
};

}  // namespace

// The router is created with the same query and cancel function names that ExtraInfo hands to the
// renderers.
TestClient::TestClient(StepBook& steps)
    : steps_(steps), conversation_(*this, steps), link_(new ClientLink(this)) {
  CefMessageRouterConfig config;
  config.js_query_function = kQueryFunction;
  config.js_cancel_function = kCancelFunction;
  router_ = CefMessageRouterBrowserSide::Create(config);
  router_->AddHandler(this, false);
}

void TestClient::Start(int run_limit_ms) {
  // The run-limit timer is armed before the conversation starts, so a conversation that stalls at
  // once is still cut off.
  StartTimer(kRunLimitToken, run_limit_ms);
  conversation_.Start();
}

// The link is cancelled first, so timer tasks still queued find no client. Clearing the maps
// releases the held browsers and the unanswered query callbacks.
void TestClient::Shutdown() {
  link_->Cancel();
  // Whatever CEF still calls during its shutdown finds the run over.
  finishing_ = true;
  // With quit_ set, neither QuitWhenAllClosed nor the close-limit timer quits the loop a second
  // time.
  quit_ = true;
  if (router_) router_->RemoveHandler(this);
  router_ = nullptr;
  queries_.clear();
  browsers_.clear();
  roles_.clear();
  roles_asked_for_.clear();
}

void TestClient::Abort(const std::string& reason) {
  // Once finishing, later aborts, such as the run limit firing after Finish, add no note.
  if (finishing_) return;
  steps_.Note("the run stops: " + reason);
  Finish();
}

void TestClient::OnTimer(int token) {
  if (token == kRunLimitToken) {
    Abort("the run's time limit was reached");
    return;
  }
  if (token == kCloseLimitToken) {
    // A note only when the browsers did not all close in time; with quit_ already set, the loop
    // had quit on its own.
    if (!quit_) steps_.Note("browsers still open after the close limit; ending anyway");
    quit_ = true;
    CefQuitMessageLoop();
    return;
  }
  // Conversation tokens are dropped once the run is finishing.
  if (!finishing_) conversation_.OnTimer(token);
}

std::optional<Role> TestClient::RoleOf(const CefRefPtr<CefBrowser>& browser) const {
  if (!browser) return std::nullopt;
  auto found = roles_.find(browser->GetIdentifier());
  if (found == roles_.end()) return std::nullopt;
  return found->second;
}

CefRefPtr<CefBrowser> TestClient::BrowserOf(Role role) const {
  auto found = browsers_.find(role);
  return found == browsers_.end() ? nullptr : found->second;
}

// ---- CEF's calls ---------------------------------------------------------------------------

bool TestClient::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefProcessId source_process,
                                          CefRefPtr<CefProcessMessage> message) {
  // The router goes first and consumes its own messages. Only the rest are checked for "ZEL".
  if (router_ && router_->OnProcessMessageReceived(browser, frame, source_process, message)) {
    return true;
  }
  // Returning false leaves a message of another name to CEF's other handlers.
  if (message->GetName() != "ZEL") return false;
  const std::optional<Role> role = RoleOf(browser);
  CefRefPtr<CefSharedMemoryRegion> region = message->GetSharedMemoryRegion();
  // Such a message is still consumed, with a note, so nothing else treats it.
  if (!role || !region || !region->IsValid()) {
    steps_.Note("a \"ZEL\" message without a browser of the run or without shared memory");
    return true;
  }
  // DecodeWire gives nullopt for bytes it cannot parse, which is reported with the region's size.
  const std::optional<WireMessage> decoded = DecodeWire(region->Memory(), region->Size());
  if (!decoded) {
    steps_.Note("a malformed \"ZEL\" message of " + std::to_string(region->Size()) + " bytes");
    return true;
  }
  if (!finishing_) conversation_.OnZel(*role, *decoded);
  return true;
}

bool TestClient::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> /*frame*/,
                               int /*popup_id*/, const CefString& target_url,
                               const CefString& /*target_frame_name*/,
                               CefLifeSpanHandler::WindowOpenDisposition /*target_disposition*/,
                               bool user_gesture, const CefPopupFeatures& /*popup_features*/,
                               CefWindowInfo& window_info, CefRefPtr<CefClient>& client,
                               CefBrowserSettings& /*settings*/,
                               CefRefPtr<CefDictionaryValue>& extra_info,
                               bool* /*no_javascript_access*/) {
  // The conversation hears of every popup request from a browser of the run, even those refused
  // below.
  const std::optional<Role> opener = RoleOf(browser);
  if (opener && !finishing_) conversation_.OnPopupRequested(*opener);
  // At most one popup per opener is allowed: the main browser may open a keeper and the refused
  // browser a refused popup, each only while none exists. Popups of other browsers, or of browsers
  // outside the run, and any popup while finishing are refused.
  const bool wanted =
      !finishing_ && ((opener == Role::kMain && !BrowserOf(Role::kKeeper)) ||
                      (opener == Role::kRefused && !BrowserOf(Role::kRefusedPopup)));
  steps_.Note(std::string(wanted ? "popup allowed: " : "popup refused: ") + target_url.ToString() +
              (user_gesture ? " (user gesture)" : " (no user gesture)"));
  // Returning true cancels the popup.
  if (!wanted) return true;
  // Windowless like its opener, with the same client and the same extra information, as a
  // host gives every popup of its pages.
  window_info.SetAsWindowless(nullptr);
  // The popup gets this client, so its callbacks reach the same role maps.
  client = this;
  extra_info = ExtraInfo();
  return false;
}

void TestClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  Role role;
  // A popup takes its role from its opener: the main browser's popup is the keeper, and any other
  // known opener's popup is the refused popup. A browser with an unknown opener stays out of the
  // maps.
  if (browser->IsPopup()) {
    auto opener = roles_.find(browser->GetHost()->GetOpenerIdentifier());
    if (opener == roles_.end()) return;
    role = opener->second == Role::kMain ? Role::kKeeper : Role::kRefusedPopup;
  } else {
    // A non-popup browser takes the oldest role CreateBrowser queued, matching creations in the
    // order they were asked for. With nothing queued, the browser is not tracked.
    if (roles_asked_for_.empty()) return;
    role = roles_asked_for_.front();
    roles_asked_for_.pop_front();
  }
  roles_[browser->GetIdentifier()] = role;
  browsers_[role] = browser;
  steps_.Note(std::string("created: ") + RoleName(role));
}

void TestClient::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  if (router_) router_->OnBeforeClose(browser);
  const std::optional<Role> role = RoleOf(browser);
  roles_.erase(browser->GetIdentifier());
  // The role's entry is removed only if it still holds this very browser, so a newer browser of
  // the same role keeps its entry.
  if (role && browsers_.count(*role) && browsers_[*role]->IsSame(browser)) browsers_.erase(*role);
  QuitWhenAllClosed();
}

void TestClient::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           int http_status_code) {
  const std::optional<Role> role = RoleOf(browser);
  // Only main-frame loads of tracked browsers count; subframe loads are ignored.
  if (!role || !frame->IsMain() || finishing_) return;
  conversation_.OnPageLoaded(*role, frame->GetURL().ToString(), http_status_code);
}

void TestClient::OnLoadError(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> frame,
                             ErrorCode error_code, const CefString& error_text,
                             const CefString& failed_url) {
  if (!frame->IsMain()) return;
  steps_.Note("load error " + std::to_string(static_cast<int>(error_code)) + " (" +
              error_text.ToString() + ") for " + failed_url.ToString());
}

void TestClient::GetViewRect(CefRefPtr<CefBrowser> /*browser*/, CefRect& rect) {
  rect = CefRect(0, 0, kViewWidth, kViewHeight);
}

// Input that reaches a page before its first paint is dropped: the conversation clicks only
// into a page that painted since it was shown.
void TestClient::OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type,
                         const RectList& /*dirty_rects*/, const void* /*buffer*/, int /*width*/,
                         int /*height*/) {
  // Only paints of the view count, not those of popup widgets.
  if (type != PET_VIEW || finishing_) return;
  if (const std::optional<Role> role = RoleOf(browser)) conversation_.OnPainted(*role);
}

bool TestClient::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefRequest> /*request*/, bool /*user_gesture*/,
                                bool /*is_redirect*/) {
  if (router_) router_->OnBeforeBrowse(browser, frame);
  // Returning false lets the navigation go ahead.
  return false;
}

void TestClient::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus status,
                                           int error_code, const CefString& error_string) {
  if (router_) router_->OnRenderProcessTerminated(browser);
  const std::optional<Role> role = RoleOf(browser);
  steps_.Note(std::string("the renderer process of the ") + (role ? RoleName(*role) : "?") +
              " ended: status " + std::to_string(static_cast<int>(status)) + ", code " +
              std::to_string(error_code) + " " + error_string.ToString());
}

bool TestClient::OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> /*frame*/,
                         int64_t query_id, const CefString& request, bool /*persistent*/,
                         CefRefPtr<Callback> callback) {
  const std::optional<Role> role = RoleOf(browser);
  // Returning false leaves a query from an untracked browser unhandled by this handler.
  if (!role) return false;
  // The callback is stored before the conversation runs, so an answer given inside
  // conversation_.OnQuery already finds it.
  queries_[query_id] = callback;
  if (!finishing_) conversation_.OnQuery(*role, query_id, request.ToString());
  return true;
}

void TestClient::OnQueryCanceled(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                                 int64_t query_id) {
  queries_.erase(query_id);
}

// ---- What the conversation asks for --------------------------------------------------------

void TestClient::CreateBrowser(Role role, const std::string& url) {
  CefWindowInfo window_info;
  window_info.SetAsWindowless(nullptr);
  // The role is queued before creation, because OnAfterCreated pops it. It is removed again if
  // creation fails at once, so the queue stays in step with the browsers.
  roles_asked_for_.push_back(role);
  if (!CefBrowserHost::CreateBrowser(window_info, this, url, CefBrowserSettings(), ExtraInfo(),
                                     nullptr)) {
    roles_asked_for_.pop_back();
    steps_.Note(std::string("could not create the ") + RoleName(role));
  }
}

void TestClient::CloseBrowser(Role role) {
  // Does nothing for a role with no open browser.
  if (CefRefPtr<CefBrowser> browser = BrowserOf(role)) browser->GetHost()->CloseBrowser(true);
}

void TestClient::LoadUrl(Role role, const std::string& url) {
  if (CefRefPtr<CefBrowser> browser = BrowserOf(role)) browser->GetMainFrame()->LoadURL(url);
}

void TestClient::GoBack(Role role) {
  if (CefRefPtr<CefBrowser> browser = BrowserOf(role)) browser->GoBack();
}

void TestClient::Click(Role role) {
  CefRefPtr<CefBrowser> browser = BrowserOf(role);
  if (!browser) return;
  CefMouseEvent event;
  event.x = kViewWidth / 2;
  event.y = kViewHeight / 2;
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  // Move, press, then release at the view's centre with a click count of 1 make a single left
  // click.
  host->SendMouseMoveEvent(event, false);
  host->SendMouseClickEvent(event, MBT_LEFT, false, 1);
  host->SendMouseClickEvent(event, MBT_LEFT, true, 1);
}

void TestClient::SendZel(Role role, const WireMessage& message) {
  CefRefPtr<CefBrowser> browser = BrowserOf(role);
  if (!browser) return;
  // The encoded bytes are copied into shared memory, and the renderer side reads them from the
  // message's region.
  const std::vector<uint8_t> bytes = EncodeWire(message);
  CefRefPtr<CefSharedProcessMessageBuilder> builder =
      CefSharedProcessMessageBuilder::Create("ZEL", bytes.size());
  if (!builder || !builder->IsValid() || !builder->Memory()) {
    steps_.Note("no shared memory for " + Describe(message));
    return;
  }
  std::memcpy(builder->Memory(), bytes.data(), bytes.size());
  browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, builder->Build());
}

void TestClient::SendZelConfig(Role role, const std::vector<std::string>& allowlist) {
  CefRefPtr<CefBrowser> browser = BrowserOf(role);
  if (!browser) return;
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("ZEL_CONFIG");
  CefRefPtr<CefListValue> arguments = message->GetArgumentList();
  // The arguments are the allowlist entries as strings at indices 0 to n-1; an empty list sends no
  // arguments.
  for (size_t i = 0; i < allowlist.size(); ++i) arguments->SetString(i, allowlist[i]);
  browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, message);
}

void TestClient::AnswerQuery(int64_t query_id, const std::string& answer) {
  auto found = queries_.find(query_id);
  // An unknown id, one already answered or cancelled, is ignored.
  if (found == queries_.end()) return;
  CefRefPtr<Callback> callback = found->second;
  // The entry is erased before Success, so each query is answered once.
  queries_.erase(found);
  callback->Success(answer);
}

void TestClient::StartTimer(int token, int delay_ms) {
  // Posted to the UI thread, where every other member runs.
  CefPostDelayedTask(TID_UI, new TimerTask(link_, token), delay_ms);
}

void TestClient::Finish() {
  if (finishing_) return;
  finishing_ = true;
  // A windowless browser may close at once, and OnBeforeClose then erases it from browsers_:
  // close copies, not the map being walked.
  std::vector<CefRefPtr<CefBrowser>> open;
  for (const auto& [role, browser] : browsers_) open.push_back(browser);
  for (const CefRefPtr<CefBrowser>& browser : open) browser->GetHost()->CloseBrowser(true);
  // Caps how long closing may take; OnTimer quits the loop when the limit fires.
  StartTimer(kCloseLimitToken, kCloseLimitMs);
  // With no browsers open, this quits at once; otherwise the last OnBeforeClose quits.
  QuitWhenAllClosed();
}

void TestClient::QuitWhenAllClosed() {
  // Quits only after Finish, only once, and only when no tracked browser remains.
  if (!finishing_ || quit_ || !browsers_.empty()) return;
  quit_ = true;
  CefQuitMessageLoop();
}

}  // namespace real_cef_test
