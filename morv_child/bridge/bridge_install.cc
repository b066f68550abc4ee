// Installation of the page's `zelBridge` object.
#include <vector>

#include "morv_child/bridge/bridge_handler.h"
#include "morv_child/child_app.h"

namespace {

constexpr const char* kPageFunctions[] = {"sendBinary", "sendText", "request",
                                          "onBinary",   "onText",   "onRequest"};

}  // namespace

void ChildApp::InstallZelBridge(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) {
  // Recorded bridges whose context is no longer valid are forgotten as a release would,
  // or their waiting channels and pending requests would stay behind for good.
  std::vector<uint64_t> stale;
  for (const auto& [key, bridge] : bridges_) {
    if (!bridge.context || !bridge.context->IsValid()) stale.push_back(key);
  }
  for (uint64_t key : stale) ResetBridgeState(key);
  // The context is recorded first, so it is recorded even if the rest fails.
  BridgeInstallation& bridge = bridges_[next_bridge_++];
  bridge.context = context;
  bridge.handler = new BridgeHandler(browser, frame, request_ids_);
  bridge.browser_id = browser ? browser->GetIdentifier() : 0;
  bridge.page = frame ? frame->GetIdentifier().ToString() : std::string();
  // Our own references: the page code that Exit may run can reset this installation.
  CefRefPtr<BridgeHandler> handler = bridge.handler;
  const bool entered = context && context->Enter();
  CefRefPtr<CefV8Value> global = context ? context->GetGlobal() : nullptr;
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
  // Read-only, yet enumerable and deletable: a page may remove the bridge, not replace it.
  for (const char* name : kPageFunctions) {
    CefRefPtr<CefV8Value> function = CefV8Value::CreateFunction(name, handler.get());
    if (object && function) object->SetValue(name, function, V8_PROPERTY_ATTRIBUTE_READONLY);
  }
  if (global && object) global->SetValue("zelBridge", object, V8_PROPERTY_ATTRIBUTE_READONLY);
  // Pending reactions of the process run here, and may do anything; nothing follows.
  if (entered) context->Exit();
}
