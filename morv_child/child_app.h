// The application object of every child process: the whole per-process state of the
// subprocess, and the callbacks CEF makes on it.
#ifndef MORV_CHILD_CHILD_APP_H_
#define MORV_CHILD_CHILD_APP_H_

#include <map>
#include <string>
#include <vector>

#include "include/cef_app.h"
#include "include/cef_render_process_handler.h"
#include "morv_child/bridge/bridge_message.h"
#include "morv_child/routers.h"

class BridgeHandler;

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
  // "ZEL_CONFIG": the origin allowlist.
  void HandleZelConfig(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       CefRefPtr<CefProcessMessage> message);
  // "ZEL": a bridge message from the host.
  void HandleZelMessage(CefRefPtr<CefProcessMessage> message);

  // Declaration order is destruction order in reverse: the bridge state goes before the
  // routers, the inbound queues last.
  std::map<std::string, ChannelQueue> inbound_queues_;
  RouterMap routers_;
  CefRefPtr<BridgeHandler> bridge_handler_;
  CefRefPtr<CefV8Context> bridge_context_;
  std::vector<std::string> allowed_origins_;

  IMPLEMENT_REFCOUNTING(ChildApp);
};

#endif  // MORV_CHILD_CHILD_APP_H_
