// The V8 handler behind the six functions of the page's `zelBridge` object.
#ifndef MORV_CHILD_BRIDGE_BRIDGE_HANDLER_H_
#define MORV_CHILD_BRIDGE_BRIDGE_HANDLER_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_v8.h"

struct PendingRequest {
  CefRefPtr<CefV8Context> context;  // current when the page called `request`
  CefRefPtr<CefV8Value> promise;    // returned to the page
};

// The page API (Execute and sending) is added together with the bridge installation;
// until then the class stays abstract, so no page can be handed one.
class BridgeHandler : public CefV8Handler {
 public:
  BridgeHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame)
      : browser_(browser), frame_(frame) {}

 private:
  std::map<std::string, CefRefPtr<CefV8Value>> binary_handlers_;
  std::map<std::string, CefRefPtr<CefV8Value>> text_handlers_;
  std::map<std::string, CefRefPtr<CefV8Value>> request_handlers_;
  std::mutex pending_lock_;
  std::map<uint32_t, PendingRequest> pending_requests_;
  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefFrame> frame_;
  uint32_t next_request_id_ = 1;

  IMPLEMENT_REFCOUNTING(BridgeHandler);
};

#endif  // MORV_CHILD_BRIDGE_BRIDGE_HANDLER_H_
