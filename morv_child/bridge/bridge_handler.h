// The V8 handler behind the six functions of the page's `zelBridge` object: the page's
// handler registrations, its requests waiting for the host, and outbound sending.
#ifndef MORV_CHILD_BRIDGE_BRIDGE_HANDLER_H_
#define MORV_CHILD_BRIDGE_BRIDGE_HANDLER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_v8.h"
#include "morv_child/bridge/bridge_rules.h"

struct PendingRequest {
  CefRefPtr<CefV8Context> context;  // current when the page called `request`
  CefRefPtr<CefV8Value> promise;    // returned to the page
  std::string channel;              // the request's: only an answer on it settles
};

// Which of the three handler tables.
enum class HandlerTable { kBinary, kText, kRequest };

class BridgeHandler : public CefV8Handler {
 public:
  // `request_ids` is the process's one counter of page request ids.
  BridgeHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                std::shared_ptr<RequestIdCounter> request_ids);
  BridgeHandler(const BridgeHandler&) = delete;
  BridgeHandler& operator=(const BridgeHandler&) = delete;

  // CefV8Handler
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
               CefString& exception) override;

  // Sends one "ZEL" message through this installation's frame; on failure sets `exception`.
  bool SendBridgeMessage(uint8_t kind, uint32_t request_id, std::string_view channel,
                         const void* payload, size_t payload_length, CefString& exception);
  // The same with a UTF-16 text, encoded as UTF-8 straight into the message.
  bool SendBridgeText(uint8_t kind, uint32_t request_id, std::string_view channel,
                      const CefString& text, CefString& exception);

  // The function registered on `channel`, or nullptr. The caller holds its own reference,
  // so the function outlives a replacement or a reset during its call.
  CefRefPtr<CefV8Value> FindHandler(HandlerTable table, const std::string& channel) const;

  // Removes and returns the pending request `id` if it was made on `channel`; false, with
  // the request left waiting, when there is none or its channel differs: the answer is
  // not its own (another document's, whose ids started afresh).
  bool TakePendingRequest(uint32_t id, std::string_view channel, PendingRequest* out);

  // The reset when the installation goes (its page's context released, or replaced):
  // pending requests dropped unsettled under the lock, then the three handler tables.
  // From then on every page call is refused: the functions live on as long as V8 keeps
  // them, in whatever page holds them, and must not send through a frame that may show
  // another page by now.
  void DropPageState();

 private:
  ~BridgeHandler() override = default;

  void SendBinary(const CefV8ValueList& arguments, CefString& exception);
  void SendText(const CefV8ValueList& arguments, CefString& exception);
  void Request(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
               CefString& exception);
  void Register(std::map<std::string, CefRefPtr<CefV8Value>>& table,
                const CefV8ValueList& arguments, CefString& exception);

  std::map<std::string, CefRefPtr<CefV8Value>> binary_handlers_;
  std::map<std::string, CefRefPtr<CefV8Value>> text_handlers_;
  std::map<std::string, CefRefPtr<CefV8Value>> request_handlers_;
  std::mutex pending_lock_;
  std::map<uint32_t, PendingRequest> pending_requests_;
  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefFrame> frame_;
  std::shared_ptr<RequestIdCounter> request_ids_;
  bool page_gone_ = false;

  IMPLEMENT_REFCOUNTING(BridgeHandler);
};

#endif  // MORV_CHILD_BRIDGE_BRIDGE_HANDLER_H_
