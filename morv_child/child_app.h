// The application object of every child process: the whole per-process state of the
// subprocess, and the callbacks CEF makes on it.
#ifndef MORV_CHILD_CHILD_APP_H_
#define MORV_CHILD_CHILD_APP_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "include/cef_app.h"
#include "include/cef_render_process_handler.h"
#include "morv_child/bridge/bridge_message.h"
#include "morv_child/bridge/bridge_rules.h"
#include "morv_child/routers.h"

class BridgeHandler;
class PromiseSettleHandler;

// The bridge of one page: its main-world context, the handler behind its `zelBridge`, and
// the inbound queues of its channels. A page in the back-forward cache keeps its own while
// the browser's next page has another.
struct BridgeInstallation {
  CefRefPtr<CefV8Context> context;
  CefRefPtr<BridgeHandler> handler;
  std::map<std::string, ChannelQueue> inbound_queues;
  int browser_id = 0;
  std::string page;  // the identifier of the page's main frame
};

class ChildApp : public CefApp, public CefRenderProcessHandler {
 public:
  ChildApp();
  ChildApp(const ChildApp&) = delete;
  ChildApp& operator=(const ChildApp&) = delete;

  // CefApp
  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override;
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override;

  // CefRenderProcessHandler
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefDictionaryValue> extra_info) override;
  void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override;
  void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;
  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;

 private:
  // Only the last reference destroys the object (see IMPLEMENT_REFCOUNTING).
  ~ChildApp() override;

  // The last browser of the process was destroyed: what is held of V8 and of CEF's
  // browsers (installations, the routers' contexts and queries) goes now, not after
  // CefExecuteProcess has returned, when CEF has shut V8 down. The configuration (the
  // routers' names, the allowlist) stays for a browser that comes later.
  void ForgetPages();
  // The bridge's side of the context events, run after the routers were told.
  void OnBridgeContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefV8Context> context);
  void OnBridgeContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                               CefRefPtr<CefV8Context> context);
  // "zel_allowlist" in a browser's extra information: the allowlist of the whole process,
  // in place before any context of the browser exists. A later "ZEL_CONFIG" replaces it,
  // and a browser announced again after that (a new page of it) leaves the list alone.
  void ApplyAllowlistFromExtraInfo(CefRefPtr<CefDictionaryValue> extra_info);
  // Every change of the allowlist goes through here: entries narrower than an origin are
  // reported in CEF's log, each once in the life of the process.
  void ReplaceAllowlist(std::vector<std::string> entries);
  // "ZEL_CONFIG": the origin allowlist, and the retry of an installation.
  void HandleZelConfig(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       CefRefPtr<CefProcessMessage> message);
  bool IsOriginAllowed(std::string_view url) const;
  // Records the context, makes a new handler and puts `zelBridge` on the global object.
  void InstallZelBridge(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context);

  // The recorded installations, seen from the page `page` of the browser `browser_id`.
  std::vector<InstalledPage> InstalledPages(int browser_id, const std::string& page) const;
  // The installation numbered `key`, or nullptr once it is gone. Looked up again after
  // every call into the page: page code may reset or replace any installation.
  BridgeInstallation* FindBridge(uint64_t key);
  // Forgets one installation: pending requests, handler tables, queues, handler, context.
  // Its page functions refuse every later call.
  void ResetBridgeState(uint64_t key);

  // The installation a "ZEL" message addressed to `frame` is for (0 for none): that of
  // the page whose main frame `frame` is, no other; a sub-frame has none.
  uint64_t BridgeForMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);
  // "ZEL": a bridge message from the host, for the installation of the page whose main
  // frame is `frame`.
  void HandleZelMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefProcessMessage> message);
  void DispatchInbound(uint64_t key, uint8_t kind, uint32_t request_id, std::string_view channel,
                       const uint8_t* payload, size_t payload_length);
  void EnqueueInbound(uint64_t key, const std::string& channel,
                      std::shared_ptr<const BridgeMessage> message);
  void DrainChannel(uint64_t key, const std::string& channel);
  void DeliverBinary(uint64_t key, const std::string& channel, const uint8_t* payload,
                     size_t payload_length);
  void DeliverText(uint64_t key, const std::string& channel, const uint8_t* payload,
                   size_t payload_length);
  // True when the request now waits for its promise at the head of its queue.
  bool DeliverHostRequest(uint64_t key, const BridgeMessage& message);
  void SettlePageRequest(uint64_t key, const BridgeMessage& message);
  // Whether the message `token` is the head of `channel`'s queue in installation `key`.
  bool IsHeadOf(uint64_t key, const std::string& channel, uint64_t token);
  // A settle function of a host request's promise ran: answers and resumes the channel
  // only if `token` is still the head of `channel`'s queue in installation `key` and
  // nothing answered yet.
  void AnswerSettledRequest(uint64_t key, const std::string& channel, uint64_t token,
                            uint32_t request_id, const SettleAnswer& answer, bool* answered);

  friend class PromiseSettleHandler;

  // Declaration order is destruction order in reverse: the bridges (with their inbound
  // queues) go before the routers.
  RouterMap routers_;
  // The bridge of each page that has one, by installation number, oldest first: at most
  // one browser's pages, the current one and those in the back-forward cache.
  std::map<uint64_t, BridgeInstallation> bridges_;
  uint64_t next_bridge_ = 1;
  std::vector<std::string> allowed_origins_;
  // Whether a "ZEL_CONFIG" has set the list; and the browsers this process has been told
  // of (identifiers, kept for its life: a few integers).
  bool list_set_by_config_ = false;
  std::set<int> known_browsers_;
  // The entries narrower than an origin already reported in CEF's log, for the life of the
  // process: what the host put into its lists, no more.
  std::set<std::string> narrow_entries_reported_;
  // One counter of page request ids for the whole process, shared with every handler.
  std::shared_ptr<RequestIdCounter> request_ids_ = std::make_shared<RequestIdCounter>();
  uint64_t next_message_token_ = 1;
  // Browser objects CEF has announced and not yet destroyed (one per page).
  size_t live_browsers_ = 0;

  IMPLEMENT_REFCOUNTING(ChildApp);
};

#endif  // MORV_CHILD_CHILD_APP_H_
