// The bridge's decisions on V8 contexts and the origin allowlist.
#include "morv_child/child_app.h"

// The allowlist and the bridge installation come with the page bridge. Until then no
// context gets a bridge and "ZEL_CONFIG" is accepted and changes nothing.
void ChildApp::OnBridgeContextCreated(CefRefPtr<CefBrowser> /*browser*/,
                                      CefRefPtr<CefFrame> /*frame*/,
                                      CefRefPtr<CefV8Context> /*context*/) {}

void ChildApp::OnBridgeContextReleased(CefRefPtr<CefBrowser> /*browser*/,
                                       CefRefPtr<CefFrame> /*frame*/,
                                       CefRefPtr<CefV8Context> /*context*/) {}

void ChildApp::HandleZelConfig(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                               CefRefPtr<CefProcessMessage> /*message*/) {}
