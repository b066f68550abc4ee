// The bridge's decisions on V8 contexts and the origin allowlist.
#include <string>
#include <vector>

#include "morv_child/bridge/bridge_handler.h"
#include "morv_child/bridge/bridge_rules.h"
#include "morv_child/child_app.h"
#include "morv_child/origin_allowlist.h"

namespace {

constexpr char kAllowlistKey[] = "zel_allowlist";

// The entries of a "ZEL_CONFIG" argument list or of a "zel_allowlist" list, in order.
// Anything but a string reads as the empty string, which stays in the list.
std::vector<std::string> AllowlistEntries(CefRefPtr<CefListValue> list) {
  std::vector<std::string> entries;
  if (!list) return entries;
  for (size_t i = 0; i < list->GetSize(); ++i) {
    entries.push_back(list->GetType(i) == VTYPE_STRING ? list->GetString(i).ToString()
                                                       : std::string());
  }
  return entries;
}

}  // namespace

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
  allowed_origins_ = AllowlistEntries(message ? message->GetArgumentList() : nullptr);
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

void ChildApp::ApplyAllowlistFromExtraInfo(CefRefPtr<CefDictionaryValue> extra_info) {
  // Without the key the list stays as it is: hosts that send only "ZEL_CONFIG", or
  // nothing, keep what they had.
  if (!extra_info || !extra_info->HasKey(kAllowlistKey)) return;
  if (extra_info->GetType(kAllowlistKey) != VTYPE_LIST) {
    // One empty entry, which matches no page URL: a mistyped list must not open the
    // bridge to every page, as the empty list would.
    allowed_origins_.assign(1, std::string());
    return;
  }
  allowed_origins_ = AllowlistEntries(extra_info->GetList(kAllowlistKey));
}
