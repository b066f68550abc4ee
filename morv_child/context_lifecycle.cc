// The bridge's decisions on V8 contexts and the origin allowlist.
#include "morv_child/bridge/bridge_handler.h"
#include "morv_child/bridge/bridge_rules.h"
#include "morv_child/child_app.h"
#include "morv_child/origin_allowlist.h"

bool ChildApp::IsOriginAllowed(std::string_view url) const {
  return AnyOriginEntryMatches(allowed_origins_, url);
}

void ChildApp::OnBridgeContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                      CefRefPtr<CefV8Context> context) {
  if (!frame || !frame->IsMain()) return;
  const std::string url = frame->GetURL().ToString();
  ContextFacts facts;
  facts.is_main = true;
  facts.url_empty = url.empty();
  facts.allowlist_empty = allowed_origins_.empty();
  facts.url_allowed = !url.empty() && IsOriginAllowed(url);
  facts.recorded_valid = bridge_context_ && bridge_context_->IsValid();
  if (InstallsOnContextCreated(facts)) InstallZelBridge(browser, frame, context);
}

void ChildApp::OnBridgeContextReleased(CefRefPtr<CefBrowser> /*browser*/,
                                       CefRefPtr<CefFrame> /*frame*/,
                                       CefRefPtr<CefV8Context> context) {
  if (bridge_context_ && bridge_context_->IsSame(context)) ResetBridgeState();
}

void ChildApp::ResetBridgeState() {
  if (bridge_handler_) bridge_handler_->DropPageState();
  // Clearing may run while a delivery of this channel is under way: DrainChannel and the
  // settle step look their queue up again after every call into the page.
  inbound_queues_.clear();
  bridge_handler_ = nullptr;
  bridge_context_ = nullptr;
}

void ChildApp::HandleZelConfig(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                               CefRefPtr<CefProcessMessage> message) {
  allowed_origins_.clear();
  CefRefPtr<CefListValue> arguments = message ? message->GetArgumentList() : nullptr;
  if (arguments) {
    for (size_t i = 0; i < arguments->GetSize(); ++i) {
      // Anything but a string reads as the empty string, which stays in the list.
      allowed_origins_.push_back(arguments->GetType(i) == VTYPE_STRING
                                     ? arguments->GetString(i).ToString()
                                     : std::string());
    }
  }
  if (bridge_context_ || !frame || !frame->IsMain()) return;
  const std::string url = frame->GetURL().ToString();
  CefRefPtr<CefV8Context> context = frame->GetV8Context();
  RetryFacts facts;
  facts.recorded = false;
  facts.is_main = true;
  facts.url_empty = url.empty();
  facts.url_allowed = !url.empty() && IsOriginAllowed(url);
  facts.context_valid = context && context->IsValid();
  if (InstallsOnConfigRetry(facts)) InstallZelBridge(browser, frame, context);
}
