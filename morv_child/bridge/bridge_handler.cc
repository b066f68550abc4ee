#include "morv_child/bridge/bridge_handler.h"

#include <utility>

#include "morv_child/bridge/bridge_wire.h"

namespace {

constexpr char kUnknownFunctionError[] = "ZelBridge: unknown function: ";
constexpr char kNoPromiseError[] = "ZelBridge: failed to create Promise";
constexpr char kPageGoneError[] = "ZelBridge: page is gone";

// The two checks every page function starts with: at least two arguments, the first a
// string and the second of the function's type; then the channel. On failure `exception`
// is set and `channel` is left empty.
template <typename SecondIs>
bool CheckArguments(const CefV8ValueList& arguments, SecondIs second_is, const char* usage,
                    std::string* channel, CefString& exception) {
  if (arguments.size() < 2 || !arguments[0] || !arguments[0]->IsString() || !arguments[1] ||
      !second_is(arguments[1])) {
    exception = usage;
    return false;
  }
  std::string name = arguments[0]->GetStringValue().ToString();
  if (const char* error = ChannelError(name)) {
    exception = error;
    return false;
  }
  *channel = std::move(name);
  return true;
}

bool IsArrayBuffer(const CefRefPtr<CefV8Value>& value) { return value->IsArrayBuffer(); }
bool IsString(const CefRefPtr<CefV8Value>& value) { return value->IsString(); }
bool IsFunction(const CefRefPtr<CefV8Value>& value) { return value->IsFunction(); }

}  // namespace

BridgeHandler::BridgeHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             std::shared_ptr<RequestIdCounter> request_ids)
    : browser_(browser), frame_(frame), request_ids_(std::move(request_ids)) {}

bool BridgeHandler::Execute(const CefString& name, CefRefPtr<CefV8Value> /*object*/,
                            const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                            CefString& exception) {
  // A call on an installation that is no longer the live one: nothing is sent or
  // registered, and a request never gets a promise that nobody would settle.
  if (page_gone_) {
    exception = kPageGoneError;
    return true;
  }
  const std::string function = name.ToString();
  if (function == "sendBinary") {
    SendBinary(arguments, exception);
  } else if (function == "sendText") {
    SendText(arguments, exception);
  } else if (function == "request") {
    Request(arguments, retval, exception);
  } else if (function == "onBinary") {
    Register(binary_handlers_, arguments, exception);
  } else if (function == "onText") {
    Register(text_handlers_, arguments, exception);
  } else if (function == "onRequest") {
    Register(request_handlers_, arguments, exception);
  } else {
    exception = kUnknownFunctionError + function;
  }
  return true;
}

void BridgeHandler::SendBinary(const CefV8ValueList& arguments, CefString& exception) {
  std::string channel;
  if (!CheckArguments(arguments, IsArrayBuffer, "ZelBridge.sendBinary(channel, arrayBuffer)",
                      &channel, exception)) {
    return;
  }
  // Straight from the buffer's memory into the shared memory: one copy.
  const CefRefPtr<CefV8Value>& buffer = arguments[1];
  SendBridgeMessage(zel_wire::kBinary, 0, channel, buffer->GetArrayBufferData(),
                    buffer->GetArrayBufferByteLength(), exception);
}

void BridgeHandler::SendText(const CefV8ValueList& arguments, CefString& exception) {
  std::string channel;
  if (!CheckArguments(arguments, IsString, "ZelBridge.sendText(channel, string)", &channel,
                      exception)) {
    return;
  }
  // GetStringValue is a copy of CEF's (of the argument's own copy): the text is held
  // twice in UTF-16 while it is encoded into the message.
  SendBridgeText(zel_wire::kText, 0, channel, arguments[1]->GetStringValue(), exception);
}

void BridgeHandler::Request(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                            CefString& exception) {
  std::string channel;
  if (!CheckArguments(arguments, IsString, "ZelBridge.request(channel, string)", &channel,
                      exception)) {
    return;
  }
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  CefRefPtr<CefV8Value> promise = CefV8Value::CreatePromise();
  if (!promise) {
    exception = kNoPromiseError;
    return;
  }
  retval = promise;
  const uint32_t id = request_ids_->Take();
  // References leave the table outside the lock: no CEF or V8 work is done under it.
  PendingRequest replaced;
  {
    std::lock_guard<std::mutex> lock(pending_lock_);
    PendingRequest& entry = pending_requests_[id];
    replaced = std::move(entry);
    entry = PendingRequest{context, promise, channel};
  }
  if (!SendBridgeText(zel_wire::kRequest, id, channel, arguments[1]->GetStringValue(), exception)) {
    PendingRequest removed;
    TakePendingRequest(id, channel, &removed);
  }
}

void BridgeHandler::Register(std::map<std::string, CefRefPtr<CefV8Value>>& table,
                             const CefV8ValueList& arguments, CefString& exception) {
  std::string channel;
  if (!CheckArguments(arguments, IsFunction, "ZelBridge.on*(channel, handler)", &channel,
                      exception)) {
    return;
  }
  table[channel] = arguments[1];
}

bool BridgeHandler::SendBridgeMessage(uint8_t kind, uint32_t request_id,
                                      std::string_view channel, const void* payload,
                                      size_t payload_length, CefString& exception) {
  return ::SendBridgeMessage(frame_, kind, request_id, channel, payload, payload_length,
                             exception);
}

bool BridgeHandler::SendBridgeText(uint8_t kind, uint32_t request_id, std::string_view channel,
                                   const CefString& text, CefString& exception) {
  return ::SendBridgeText(frame_, kind, request_id, channel, text, exception);
}

CefRefPtr<CefV8Value> BridgeHandler::FindHandler(HandlerTable table,
                                                 const std::string& channel) const {
  const std::map<std::string, CefRefPtr<CefV8Value>>& handlers =
      table == HandlerTable::kBinary ? binary_handlers_
      : table == HandlerTable::kText ? text_handlers_
                                     : request_handlers_;
  auto found = handlers.find(channel);
  return found == handlers.end() ? nullptr : found->second;
}

bool BridgeHandler::TakePendingRequest(uint32_t id, std::string_view channel,
                                       PendingRequest* out) {
  std::lock_guard<std::mutex> lock(pending_lock_);
  auto found = pending_requests_.find(id);
  if (found == pending_requests_.end() || found->second.channel != channel) return false;
  *out = std::move(found->second);
  pending_requests_.erase(found);
  return true;
}

void BridgeHandler::DropPageState() {
  page_gone_ = true;
  // The promises are released unsettled, after the lock is dropped.
  std::map<uint32_t, PendingRequest> dropped;
  {
    std::lock_guard<std::mutex> lock(pending_lock_);
    dropped.swap(pending_requests_);
  }
  dropped.clear();
  binary_handlers_.clear();
  text_handlers_.clear();
  request_handlers_.clear();
}
