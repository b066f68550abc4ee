/*
 * Keeps the renderer's message routers keyed by query-function name and passes CEF events to them.
 * Configurations arrive from a browser's extra information or from add and remove process
 * messages. Every insertion goes through InsertIfNew, so a name already present keeps its first
 * router, and a configuration the factory refuses leaves no entry. The forwarding functions walk
 * the map in key order, that is, by the unsigned bytes of the query-function name.
 */
#include "morv_child/routers.h"

#include "morv_child/router_order.h"

namespace {

// Both names are taken as received: an absent one stays empty rather than falling back
// to CEF's "cefQuery" defaults, so the factory refuses the configuration.
CefMessageRouterConfig ConfigFromNames(const CefString& query_function,
                                       const CefString& cancel_function) {
  CefMessageRouterConfig config;
  config.js_query_function = query_function;
  config.js_cancel_function = cancel_function;
  return config;
}

void InsertIfNew(RouterMap& routers, const CefMessageRouterConfig& config) {
  // count uses RouterConfigLess, so a configuration with the same query-function name but a
  // different cancel-function name counts as present and is dropped.
  if (routers.count(config) != 0) return;
  CefRefPtr<CefMessageRouterRendererSide> router = CefMessageRouterRendererSide::Create(config);
  // A null router from the factory is skipped, so no entry ever holds null.
  if (!router) return;
  routers.emplace(config, router);
}

}  // namespace

bool RouterConfigLess::operator()(const CefMessageRouterConfig& a,
                                  const CefMessageRouterConfig& b) const {
  return QueryFunctionNameLess(a.js_query_function.ToString(), b.js_query_function.ToString());
}

void AddRoutersFromExtraInfo(RouterMap& routers, CefRefPtr<CefDictionaryValue> extra_info) {
  if (!extra_info) return;
  CefRefPtr<CefListValue> configs = extra_info->GetList("router_configs");
  if (!configs) return;
  for (size_t i = 0; i < configs->GetSize(); ++i) {
    CefRefPtr<CefDictionaryValue> entry = configs->GetDictionary(i);
    // GetDictionary gives null for an element that is not a dictionary, and that element is passed
    // over.
    if (!entry) continue;
    InsertIfNew(routers, ConfigFromNames(entry->GetString("js_query_function"),
                                         entry->GetString("js_cancel_function")));
  }
}

void AddMessageRouter(RouterMap& routers, CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  if (!args) return;
  InsertIfNew(routers, ConfigFromNames(args->GetString(0), args->GetString(1)));
}

void RemoveMessageRouter(RouterMap& routers, CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  if (!args) return;
  // The key compares on the query-function name alone, so argument 1 has no effect here, and an
  // unknown name erases nothing.
  routers.erase(ConfigFromNames(args->GetString(0), args->GetString(1)));
}

void RenewRouters(RouterMap& routers) {
  RouterMap renewed;
  // Rebuilding through InsertIfNew gives each configuration a fresh router; a configuration the
  // factory refuses this time would not come back.
  for (const auto& entry : routers) InsertIfNew(renewed, entry.first);
  // The old routers go when `renewed` takes their place.
  routers.swap(renewed);
}

void ForwardContextCreated(const RouterMap& routers, CefRefPtr<CefBrowser> browser,
                           CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) {
  for (const auto& entry : routers) entry.second->OnContextCreated(browser, frame, context);
}

void ForwardContextReleased(const RouterMap& routers, CefRefPtr<CefBrowser> browser,
                            CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) {
  for (const auto& entry : routers) entry.second->OnContextReleased(browser, frame, context);
}

bool ForwardProcessMessage(const RouterMap& routers, CefRefPtr<CefBrowser> browser,
                           CefRefPtr<CefFrame> frame, CefProcessId source_process,
                           CefRefPtr<CefProcessMessage> message) {
  for (const auto& entry : routers) {
    // Map order decides who sees the message first: the router of "a" is asked before the router
    // of "b".
    if (entry.second->OnProcessMessageReceived(browser, frame, source_process, message)) {
      return true;
    }
  }
  return false;
}
