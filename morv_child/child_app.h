// The application object of every child process: the whole per-process state of the
// subprocess, and the callbacks CEF makes on it.
#ifndef MORV_CHILD_CHILD_APP_H_
#define MORV_CHILD_CHILD_APP_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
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

  // The bridge's side of the context events, run after the routers were told.
  void OnBridgeContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefV8Context> context);
  void OnBridgeContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                               CefRefPtr<CefV8Context> context);
  // "zel_allowlist" in a browser's extra information: the allowlist of the whole process,
  // in place before any context of the browser exists. A later "ZEL_CONFIG" replaces it.
  void ApplyAllowlistFromExtraInfo(CefRefPtr<CefDictionaryValue> extra_info);
  // "ZEL_CONFIG": the origin allowlist, and the retry of an installation.
  void HandleZelConfig(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       CefRefPtr<CefProcessMessage> message);
  bool IsOriginAllowed(std::string_view url) const;
  // Records the context, makes a new handler and puts `zelBridge` on the global object.
  void InstallZelBridge(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context);
  // Forgets the installation: pending requests, handler tables, queues, handler, context.
  void ResetBridgeState();

  // "ZEL": a bridge message from the host.
  void HandleZelMessage(CefRefPtr<CefProcessMessage> message);
  void DispatchInbound(uint8_t kind, uint32_t request_id, std::string_view channel,
                       const uint8_t* payload, size_t payload_length);
  void EnqueueInbound(const std::string& channel, std::shared_ptr<const BridgeMessage> message);
  void DrainChannel(const std::string& channel);
  void DeliverBinary(const std::string& channel, const uint8_t* payload, size_t payload_length);
  void DeliverText(const std::string& channel, const uint8_t* payload, size_t payload_length);
  // True when the request now waits for its promise at the head of its queue.
  bool DeliverHostRequest(const BridgeMessage& message);
  void SettlePageRequest(const BridgeMessage& message);
  bool SendErrorReply(uint32_t request_id, const std::string& channel, const std::string& text);
  // A settle function of a host request's promise ran: answers and resumes the channel
  // only if `token` is still the head of `channel`'s queue and nothing answered yet.
  void AnswerSettledRequest(const std::string& channel, uint64_t token, uint32_t request_id,
                            const SettleAnswer& answer, bool* answered);

  friend class PromiseSettleHandler;

  // Declaration order is destruction order in reverse: the bridge state goes before the
  // routers, the inbound queues last.
  std::map<std::string, ChannelQueue> inbound_queues_;
  RouterMap routers_;
  CefRefPtr<BridgeHandler> bridge_handler_;
  CefRefPtr<CefV8Context> bridge_context_;
  std::vector<std::string> allowed_origins_;
  // One counter of page request ids for the whole process, shared with every handler.
  std::shared_ptr<RequestIdCounter> request_ids_ = std::make_shared<RequestIdCounter>();
  uint64_t next_message_token_ = 1;

  IMPLEMENT_REFCOUNTING(ChildApp);
};

#endif  // MORV_CHILD_CHILD_APP_H_
