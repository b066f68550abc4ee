// Installation of the page's `zelBridge` object.
#include "morv_child/bridge/bridge_handler.h"
#include "morv_child/child_app.h"

namespace {

constexpr const char* kPageFunctions[] = {"sendBinary", "sendText", "request",
                                          "onBinary",   "onText",   "onRequest"};

}  // namespace

void ChildApp::InstallZelBridge(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) {
  // A recorded bridge whose context is no longer valid is forgotten as a release would,
  // or its waiting channels and pending requests would stay behind for good.
  if (bridge_context_) ResetBridgeState();
  // The context is recorded first, so it is recorded even if the rest fails.
  bridge_context_ = context;
  bridge_handler_ = new BridgeHandler(browser, frame, request_ids_);
  CefRefPtr<BridgeHandler> handler = bridge_handler_;
  const bool entered = context && context->Enter();
  CefRefPtr<CefV8Value> global = context ? context->GetGlobal() : nullptr;
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
  // Read-only, yet enumerable and deletable: a page may remove the bridge, not replace it.
  for (const char* name : kPageFunctions) {
    CefRefPtr<CefV8Value> function = CefV8Value::CreateFunction(name, handler.get());
    if (object && function) object->SetValue(name, function, V8_PROPERTY_ATTRIBUTE_READONLY);
  }
  if (global && object) global->SetValue("zelBridge", object, V8_PROPERTY_ATTRIBUTE_READONLY);
  if (entered) context->Exit();
}
