// The bridge's decisions on V8 contexts and the origin allowlist.
#include <string>
#include <utility>
#include <vector>

#include "include/internal/cef_logging_internal.h"
#include "include/internal/cef_types.h"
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

// Whether `context` is the page's own (main) world of `frame`. CEF announces the contexts
// of every script world with the same OnContextCreated and offers no way to ask a context
// for its world; the frame's GetV8Context() answers the main world's, so the main world is
// the context that is the same as it. (For an isolated world of a frame whose main world
// does not exist yet, that call makes the main world, announced nested inside it.)
bool IsMainWorld(CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) {
  CefRefPtr<CefV8Context> main_world = frame->GetV8Context();
  return main_world && context && main_world->IsSame(context);
}

}  // namespace

bool ChildApp::IsOriginAllowed(std::string_view url) const {
  return AnyOriginEntryMatches(allowed_origins_, url);
}

void ChildApp::ReplaceAllowlist(std::vector<std::string> entries) {
  allowed_origins_ = std::move(entries);
  const std::string report = NarrowEntriesReport(
      TakeUnreportedNarrowEntries(allowed_origins_, &narrow_entries_reported_));
  if (!report.empty()) cef_log(__FILE__, __LINE__, LOGSEVERITY_WARNING, report.c_str());
}

void ChildApp::OnBridgeContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                      CefRefPtr<CefV8Context> context) {
  if (!frame || !frame->IsMain() || !browser) return;
  // First: asking for the main world may announce another context, nested, which the
  // facts below must already know of.
  const bool is_main_world = IsMainWorld(frame, context);
  const std::string url = frame->GetURL().ToString();
  ContextFacts facts;
  facts.is_main = true;
  facts.is_main_world = is_main_world;
  facts.url_empty = url.empty();
  facts.allowlist_empty = allowed_origins_.empty();
  facts.url_allowed = !url.empty() && IsOriginAllowed(url);
  facts.blocked_by_recorded = RecordedBlocksNewContext(
      InstalledPages(browser->GetIdentifier(), frame->GetIdentifier().ToString()));
  if (InstallsOnContextCreated(facts)) InstallZelBridge(browser, frame, context);
}

void ChildApp::OnBridgeContextReleased(CefRefPtr<CefBrowser> /*browser*/,
                                       CefRefPtr<CefFrame> /*frame*/,
                                       CefRefPtr<CefV8Context> context) {
  // Only the released page's own installation: the browser's other pages keep theirs.
  for (const auto& [key, bridge] : bridges_) {
    if (bridge.context && bridge.context->IsSame(context)) {
      ResetBridgeState(key);
      return;
    }
  }
}

void ChildApp::HandleZelConfig(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                               CefRefPtr<CefProcessMessage> message) {
  ReplaceAllowlist(AllowlistEntries(message ? message->GetArgumentList() : nullptr));
  list_set_by_config_ = true;
  if (!frame || !frame->IsMain() || !browser) return;
  const auto facts_for = [&](CefRefPtr<CefV8Context> context) {
    const std::string url = frame->GetURL().ToString();
    RetryFacts facts;
    facts.blocked_by_recorded = RecordedBlocksRetry(
        InstalledPages(browser->GetIdentifier(), frame->GetIdentifier().ToString()));
    facts.is_main = true;
    facts.url_empty = url.empty();
    facts.url_allowed = !url.empty() && IsOriginAllowed(url);
    facts.context_valid = context && context->IsValid();
    return facts;
  };
  // The page decides before its context is asked for: CEF makes a context that does not
  // exist yet, and announces it nested inside the call.
  if (!RetryAllowsPage(facts_for(nullptr))) return;
  CefRefPtr<CefV8Context> context = frame->GetV8Context();
  // Decided again: a context made just now was announced (and perhaps bridged, by the
  // same list) inside that call, and page code may have run there.
  if (!InstallsOnConfigRetry(facts_for(context))) return;
  InstallZelBridge(browser, frame, context);
}

void ChildApp::ApplyAllowlistFromExtraInfo(CefRefPtr<CefDictionaryValue> extra_info) {
  // Without the key the list stays as it is: hosts that send only "ZEL_CONFIG", or
  // nothing, keep what they had.
  if (!extra_info || !extra_info->HasKey(kAllowlistKey)) return;
  if (extra_info->GetType(kAllowlistKey) != VTYPE_LIST) {
    // One empty entry, which matches no page URL: a mistyped list must not open the
    // bridge to every page, as the empty list would.
    ReplaceAllowlist(std::vector<std::string>(1));
    return;
  }
  ReplaceAllowlist(AllowlistEntries(extra_info->GetList(kAllowlistKey)));
}
