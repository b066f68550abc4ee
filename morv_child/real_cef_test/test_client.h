// The browser-process side of the run over CEF: one client for every browser of the run
// (windowless, so no window is needed), the browser side of the message router, "ZEL"
// messages in and out, and the actions the conversation asks for. Everything here runs on
// CEF's UI thread, which is the thread of the message loop.
#ifndef MORV_CHILD_REAL_CEF_TEST_TEST_CLIENT_H_
#define MORV_CHILD_REAL_CEF_TEST_TEST_CLIENT_H_

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "include/cef_client.h"
#include "include/cef_life_span_handler.h"
#include "include/cef_load_handler.h"
#include "include/cef_render_handler.h"
#include "include/cef_request_handler.h"
#include "include/wrapper/cef_message_router.h"
#include "morv_child/real_cef_test/conversation.h"
#include "morv_child/real_cef_test/step_book.h"

namespace real_cef_test {

class TestClient;

// How posted tasks reach the client. The client cancels it in Shutdown, so that a task that
// fires late, or is only released when CEF shuts down, finds nothing, instead of owning the
// client (and through it browsers and the router) past CefShutdown. Used on the UI thread
// only, which is the main thread here.
class ClientLink : public CefBaseRefCounted {
 public:
  explicit ClientLink(TestClient* client) : client_(client) {}
  ClientLink(const ClientLink&) = delete;
  ClientLink& operator=(const ClientLink&) = delete;

  TestClient* client() const { return client_; }
  void Cancel() { client_ = nullptr; }

 private:
  ~ClientLink() override = default;

  TestClient* client_;

  IMPLEMENT_REFCOUNTING(ClientLink);
};

class TestClient : public CefClient,
                   public CefLifeSpanHandler,
                   public CefLoadHandler,
                   public CefRenderHandler,
                   public CefRequestHandler,
                   public CefMessageRouterBrowserSide::Handler,
                   public HostActions {
 public:
  explicit TestClient(StepBook& steps);
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  // Starts the conversation; the run ends itself after `run_limit_ms`.
  void Start(int run_limit_ms);
  // After the message loop, before CefShutdown: cancels the tasks still posted and lets go
  // of the router, the browsers and the queries.
  void Shutdown();
  // The run's time limit: whatever is still open is left as it is.
  void Abort(const std::string& reason);
  void OnTimer(int token);

  // CefClient
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;

  // CefLifeSpanHandler
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int popup_id,
                     const CefString& target_url, const CefString& target_frame_name,
                     CefLifeSpanHandler::WindowOpenDisposition target_disposition,
                     bool user_gesture, const CefPopupFeatures& popup_features,
                     CefWindowInfo& window_info, CefRefPtr<CefClient>& client,
                     CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue>& extra_info,
                     bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefLoadHandler
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                 int http_status_code) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode error_code,
                   const CefString& error_text, const CefString& failed_url) override;

  // CefRenderHandler: a view of a fixed size; only that it was painted matters, not what.
  void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type, const RectList& dirty_rects,
               const void* buffer, int width, int height) override;

  // CefRequestHandler
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                      CefRefPtr<CefRequest> request, bool user_gesture, bool is_redirect) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus status,
                                 int error_code, const CefString& error_string) override;

  // CefMessageRouterBrowserSide::Handler
  using CefMessageRouterBrowserSide::Handler::OnQuery;
  bool OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64_t query_id,
               const CefString& request, bool persistent, CefRefPtr<Callback> callback) override;
  void OnQueryCanceled(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       int64_t query_id) override;

  // HostActions
  void CreateBrowser(Role role, const std::string& url) override;
  void CloseBrowser(Role role) override;
  void LoadUrl(Role role, const std::string& url) override;
  void GoBack(Role role) override;
  void Click(Role role) override;
  void SendZel(Role role, const WireMessage& message) override;
  void SendZelConfig(Role role, const std::vector<std::string>& allowlist) override;
  void AnswerQuery(int64_t query_id, const std::string& answer) override;
  void StartTimer(int token, int delay_ms) override;
  void Finish() override;

 private:
  ~TestClient() override = default;

  std::optional<Role> RoleOf(const CefRefPtr<CefBrowser>& browser) const;
  CefRefPtr<CefBrowser> BrowserOf(Role role) const;
  void QuitWhenAllClosed();

  StepBook& steps_;
  Conversation conversation_;
  CefRefPtr<ClientLink> link_;
  CefRefPtr<CefMessageRouterBrowserSide> router_;
  std::map<int, Role> roles_;  // by browser identifier
  std::map<Role, CefRefPtr<CefBrowser>> browsers_;
  std::deque<Role> roles_asked_for_;  // CreateBrowser calls whose browser is not there yet
  std::map<int64_t, CefRefPtr<Callback>> queries_;
  bool finishing_ = false;
  bool quit_ = false;

  IMPLEMENT_REFCOUNTING(TestClient);
};

}  // namespace real_cef_test

#endif  // MORV_CHILD_REAL_CEF_TEST_TEST_CLIENT_H_
