// The renderer side of the host's JavaScript query routers: which routers exist, built
// from the configurations the host sends, and the forwarding of context and process
// message events to them in the order of their query-function names.
#ifndef MORV_CHILD_ROUTERS_H_
#define MORV_CHILD_ROUTERS_H_

#include <map>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_process_message.h"
#include "include/cef_v8.h"
#include "include/cef_values.h"
#include "include/wrapper/cef_message_router.h"

// Keys compare by the UTF-8 bytes of the query-function name alone.
struct RouterConfigLess {
  bool operator()(const CefMessageRouterConfig& a, const CefMessageRouterConfig& b) const;
};

// Every entry holds a router; both names of its key are non-empty.
using RouterMap =
    std::map<CefMessageRouterConfig, CefRefPtr<CefMessageRouterRendererSide>, RouterConfigLess>;

// Adds a router for each dictionary of the "router_configs" list, in list order; the
// first configuration of a query-function name wins. Elements that are not
// dictionaries and configurations the router factory refuses are skipped.
void AddRoutersFromExtraInfo(RouterMap& routers, CefRefPtr<CefDictionaryValue> extra_info);

// "AddMessageRouter" / "RemoveMessageRouter": argument 0 is the query-function name,
// argument 1 the cancel-function name. Removal looks at argument 0 only.
void AddMessageRouter(RouterMap& routers, CefRefPtr<CefProcessMessage> message);
void RemoveMessageRouter(RouterMap& routers, CefRefPtr<CefProcessMessage> message);

// Replaces every router with a new one of the same configuration: what the old ones held
// of contexts and queries goes, the configurations stay.
void RenewRouters(RouterMap& routers);

void ForwardContextCreated(const RouterMap& routers, CefRefPtr<CefBrowser> browser,
                           CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context);
void ForwardContextReleased(const RouterMap& routers, CefRefPtr<CefBrowser> browser,
                            CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context);
// True as soon as one router claims the message; later routers never see it.
bool ForwardProcessMessage(const RouterMap& routers, CefRefPtr<CefBrowser> browser,
                           CefRefPtr<CefFrame> frame, CefProcessId source_process,
                           CefRefPtr<CefProcessMessage> message);

#endif  // MORV_CHILD_ROUTERS_H_
