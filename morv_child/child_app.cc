/*
 * ChildApp's CEF callbacks for the child process. Context events go to the message routers first
 * and then to the bridge. Process messages are sorted by name into router management, the bridge's
 * configuration, bridge messages, or plain router traffic. Live browser objects are counted, so
 * that when the last one goes, every bridge installation is reset and the routers are renewed
 * while V8 is still up.
 */
#include "morv_child/child_app.h"

#include "morv_child/bridge/bridge_handler.h"
#include "morv_child/launch_file.h"
#include "morv_child/message_names.h"

ChildApp::ChildApp() = default;
ChildApp::~ChildApp() = default;

void ChildApp::OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) {
  RegisterLaunchFileSchemes(registrar);
}

CefRefPtr<CefRenderProcessHandler> ChildApp::GetRenderProcessHandler() { return this; }

void ChildApp::OnBrowserCreated(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefDictionaryValue> extra_info) {
  ++live_browsers_;
  AddRoutersFromExtraInfo(routers_, extra_info);
  // CEF announces a browser again for each page it makes in this process.
  const bool known = browser && !known_browsers_.insert(browser->GetIdentifier()).second;
  if (ExtraInfoSetsAllowlist(known, list_set_by_config_)) ApplyAllowlistFromExtraInfo(extra_info);
}

void ChildApp::OnBrowserDestroyed(CefRefPtr<CefBrowser> /*browser*/) {
  // One browser object per page: the process is left without pages only when the count
  // of all of them reaches 0.
  if (live_browsers_ > 0) --live_browsers_;
  // The guard above keeps a surplus destroy from wrapping the count, so such a destroy also lands
  // here and forgets the pages again.
  if (live_browsers_ == 0) ForgetPages();
}

void ChildApp::ForgetPages() {
  // Keys are copied first so that ResetBridgeState may change bridges_ without breaking this loop.
  std::vector<uint64_t> keys;
  for (const auto& entry : bridges_) keys.push_back(entry.first);
  for (uint64_t key : keys) ResetBridgeState(key);
  RenewRouters(routers_);
}

void ChildApp::OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) {
  ForwardContextCreated(routers_, browser, frame, context);
  OnBridgeContextCreated(browser, frame, context);
}

void ChildApp::OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context) {
  ForwardContextReleased(routers_, browser, frame, context);
  OnBridgeContextReleased(browser, frame, context);
}

bool ChildApp::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                        CefRefPtr<CefFrame> frame,
                                        CefProcessId source_process,
                                        CefRefPtr<CefProcessMessage> message) {
  switch (ClassifyChildMessage(message->GetName().ToString())) {
    case ChildMessage::kAddMessageRouter:
      AddMessageRouter(routers_, message);
      return true;
    case ChildMessage::kRemoveMessageRouter:
      RemoveMessageRouter(routers_, message);
      return true;
    case ChildMessage::kZelConfig:
      HandleZelConfig(browser, frame, message);
      return true;
    case ChildMessage::kZel:
      HandleZelMessage(browser, frame, message);
      return true;
    // Every other message goes to the routers, whose answer says whether it was handled.
    case ChildMessage::kForRouters:
      break;
  }
  return ForwardProcessMessage(routers_, browser, frame, source_process, message);
}
