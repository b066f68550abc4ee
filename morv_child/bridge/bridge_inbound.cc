// Delivery of the host's "ZEL" messages to the page they are addressed to: per-channel
// order, the page's handlers, host requests answered directly or once a promise settles,
// and the answers to the page's own requests.
//
// Page code runs inside every call of a page function, and its promise reactions run in
// the Exit that balances the bridge's Enter (and at the end of the task); it may call the
// bridge, send, register, release its page or have another installed. So nothing here
// holds an iterator, reference or pointer into an installation, its queues or its handler
// tables across such a call or such an Exit: the installation is looked up again by its
// number, and a message is recognised by its token.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "include/internal/cef_string_types.h"
#include "morv_child/bridge/bridge_handler.h"
#include "morv_child/bridge/bridge_wire.h"
#include "morv_child/bridge/page_text_limit.h"
#include "morv_child/bridge/promise_settle_handler.h"
#include "morv_child/child_app.h"

namespace {

// The answer to a host request whose text cannot become a page string.
constexpr char kRequestTooLongError[] = "REQUEST_TOO_LONG";
// What a page request's promise rejects with when the host's answer cannot become one.
constexpr char kAnswerTooLongError[] = "ZelBridge: answer too long";

// The host's UTF-8 decoded straight from where it lies (the region or a queued copy) into
// `text`'s own UTF-16 memory, with CEF's conversion: exactly `length` bytes are read,
// and every ill-formed part becomes U+FFFD. False, with `text` empty, for a text longer
// than V8's longest string: handing that to V8 would end the renderer. Texts that cannot
// be too long are not measured; the decoded length is checked too, so that a conversion
// that counts otherwise still never reaches V8 with too long a string.
bool DecodePageText(const uint8_t* bytes, size_t length, CefString& text) {
  text.clear();
  if (length == 0) return true;
  if (!Utf8FitsPageString(bytes, length)) return false;
  cef_string_utf8_to_utf16(reinterpret_cast<const char*>(bytes), length,
                           text.GetWritableStruct());
  if (PageStringFits(text.length())) return true;
  text.clear();
  return false;
}

// The page's string of the host's UTF-8; false when the text cannot become one. CEF
// copies: CreateString keeps a UTF-16 copy of its own in the value for as long as the
// value lives, and V8 makes its own string of it when the page gets it. Only our decoded
// form is gone again before any page code runs.
bool MakePageString(const uint8_t* bytes, size_t length, CefRefPtr<CefV8Value>* string) {
  CefString text;
  if (!DecodePageText(bytes, length, text)) return false;
  *string = CefV8Value::CreateString(text);
  return true;
}

// Resolves (kReply) or rejects (kError) a page request's promise with the host's text. An
// answer that cannot become a page string rejects with a short error of our own. Our
// decoded form and CreateString's copy are gone again before the context is left and
// page reactions may run; V8's own string stays with the promise.
void SettleWithAnswer(const CefRefPtr<CefV8Value>& promise, uint8_t kind,
                      const std::vector<uint8_t>& payload) {
  CefString text;
  if (!DecodePageText(payload.data(), payload.size(), text)) {
    promise->RejectPromise(kAnswerTooLongError);
  } else if (kind == zel_wire::kReply) {
    promise->ResolvePromise(CefV8Value::CreateString(text));
  } else {
    promise->RejectPromise(text);
  }
}

// An answer whose send fails is lost; the request counts as finished anyway.
void SendAnswer(const CefRefPtr<BridgeHandler>& handler, uint8_t kind, uint32_t request_id,
                const std::string& channel, const std::string& text) {
  if (!handler) return;
  CefString discarded;
  handler->SendBridgeMessage(kind, request_id, channel, text.data(), text.size(), discarded);
}

// The same for a page's text, encoded straight into the message.
void SendAnswer(const CefRefPtr<BridgeHandler>& handler, uint8_t kind, uint32_t request_id,
                const std::string& channel, const CefString& text) {
  if (!handler) return;
  CefString discarded;
  handler->SendBridgeText(kind, request_id, channel, text, discarded);
}

// The answer to a handler that failed: the message of what it threw, as CEF gives it
// ("Uncaught Error: ..."), or "HANDLER_ERROR" when nothing was thrown.
void SendFailureAnswer(const CefRefPtr<BridgeHandler>& handler, uint32_t request_id,
                       const std::string& channel, const CefRefPtr<CefV8Exception>& thrown) {
  if (thrown) {
    SendAnswer(handler, zel_wire::kError, request_id, channel, thrown->GetMessage());
  } else {
    SendAnswer(handler, zel_wire::kError, request_id, channel, std::string("HANDLER_ERROR"));
  }
}

}  // namespace

void ChildApp::HandleZelMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefProcessMessage> message) {
  // `arrived` keeps the region mapped until the delivery is over.
  std::optional<ArrivedMessage> arrived = DecodeBridgeMessage(message);
  if (!arrived) return;
  // No bridge for the addressed page: dropped, as with no bridge at all.
  const uint64_t key = BridgeForMessage(browser, frame);
  if (key == 0) return;
  const zel_wire::WireMessageView& view = arrived->view;
  DispatchInbound(key, view.kind, view.request_id, view.channel, view.payload,
                  view.payload_length);
}

void ChildApp::DispatchInbound(uint64_t key, uint8_t kind, uint32_t request_id,
                               std::string_view channel, const uint8_t* payload,
                               size_t payload_length) {
  BridgeInstallation* bridge = FindBridge(key);
  if (!bridge) return;
  std::string name(channel);
  if ((kind == zel_wire::kBinary || kind == zel_wire::kText) &&
      bridge->inbound_queues.count(name) == 0) {
    // An idle channel: read straight from the region, no queued copy of our own.
    if (kind == zel_wire::kBinary) {
      DeliverBinary(key, name, payload, payload_length);
    } else {
      DeliverText(key, name, payload, payload_length);
    }
    return;
  }
  auto message = std::make_shared<BridgeMessage>();
  message->kind = kind;
  message->request_id = request_id;
  message->channel = name;
  if (payload_length != 0) message->payload.assign(payload, payload + payload_length);
  message->token = next_message_token_++;
  EnqueueInbound(key, name, std::move(message));
}

void ChildApp::EnqueueInbound(uint64_t key, const std::string& channel,
                              std::shared_ptr<const BridgeMessage> message) {
  BridgeInstallation* bridge = FindBridge(key);
  if (!bridge) return;
  ChannelQueue& queue = bridge->inbound_queues[channel];
  queue.messages.push_back(std::move(message));
  if (!queue.delivering) DrainChannel(key, channel);
}

void ChildApp::DrainChannel(uint64_t key, const std::string& channel) {
  for (;;) {
    BridgeInstallation* bridge = FindBridge(key);
    if (!bridge) return;
    auto entry = bridge->inbound_queues.find(channel);
    if (entry == bridge->inbound_queues.end()) return;
    ChannelQueue& queue = entry->second;
    if (queue.messages.empty()) {
      bridge->inbound_queues.erase(entry);
      return;
    }
    queue.delivering = true;
    // Our own reference: the queue may be emptied or replaced while the page runs.
    const std::shared_ptr<const BridgeMessage> message = queue.messages.front();
    switch (message->kind) {
      case zel_wire::kBinary:
        DeliverBinary(key, channel, message->payload.data(), message->payload.size());
        break;
      case zel_wire::kText:
        DeliverText(key, channel, message->payload.data(), message->payload.size());
        break;
      case zel_wire::kRequest:
        if (DeliverHostRequest(key, *message)) return;  // waits at the head for its promise
        break;
      default:
        SettlePageRequest(key, *message);
        break;
    }
    // Looked up again: only if our message is still the head is this drain still in
    // charge of the channel. Otherwise a reset or a nested drain (a promise that settled
    // during the wiring) has taken over, and the queue is theirs.
    if (!IsHeadOf(key, channel, message->token)) return;
    FindBridge(key)->inbound_queues.find(channel)->second.messages.pop_front();
  }
}

void ChildApp::DeliverBinary(uint64_t key, const std::string& channel, const uint8_t* payload,
                             size_t payload_length) {
  BridgeInstallation* bridge = FindBridge(key);
  if (!bridge) return;
  // Taken before the call: the page may reset the bridge or replace its handler meanwhile.
  CefRefPtr<BridgeHandler> handler = bridge->handler;
  CefRefPtr<CefV8Context> context = bridge->context;
  if (!handler || !context) return;
  CefRefPtr<CefV8Value> function = handler->FindHandler(HandlerTable::kBinary, channel);
  if (!function || !context->Enter()) return;
  // The page gets a copy, so the region can go right after the delivery.
  CefRefPtr<CefV8Value> buffer =
      CefV8Value::CreateArrayBufferWithCopy(const_cast<uint8_t*>(payload), payload_length);
  if (buffer) function->ExecuteFunctionWithContext(context, nullptr, {buffer});
  context->Exit();
}

void ChildApp::DeliverText(uint64_t key, const std::string& channel, const uint8_t* payload,
                           size_t payload_length) {
  BridgeInstallation* bridge = FindBridge(key);
  if (!bridge) return;
  CefRefPtr<BridgeHandler> handler = bridge->handler;
  CefRefPtr<CefV8Context> context = bridge->context;
  if (!handler || !context) return;
  CefRefPtr<CefV8Value> function = handler->FindHandler(HandlerTable::kText, channel);
  if (!function) return;
  // A text that cannot become a page string is dropped, like one without a handler.
  CefRefPtr<CefV8Value> text;
  if (!MakePageString(payload, payload_length, &text) || !context->Enter()) return;
  function->ExecuteFunctionWithContext(context, nullptr, {text});
  context->Exit();
}

bool ChildApp::DeliverHostRequest(uint64_t key, const BridgeMessage& message) {
  BridgeInstallation* bridge = FindBridge(key);
  if (!bridge) return false;
  // Handler object, context and function are taken before the page runs and used after
  // it, whatever the page changed meanwhile.
  CefRefPtr<BridgeHandler> handler = bridge->handler;
  CefRefPtr<CefV8Context> context = bridge->context;
  if (!handler) return false;
  const uint32_t id = message.request_id;
  const std::string channel = message.channel;
  if (!context) {
    SendAnswer(handler, zel_wire::kError, id, channel, std::string("NO_CONTEXT"));
    return false;
  }
  CefRefPtr<CefV8Value> function = handler->FindHandler(HandlerTable::kRequest, channel);
  if (!function) {
    SendAnswer(handler, zel_wire::kError, id, channel, "NO_HANDLER:" + channel);
    return false;
  }
  CefRefPtr<CefV8Value> text;
  if (!MakePageString(message.payload.data(), message.payload.size(), &text)) {
    SendAnswer(handler, zel_wire::kError, id, channel, std::string(kRequestTooLongError));
    return false;
  }
  if (!context->Enter()) {
    SendAnswer(handler, zel_wire::kError, id, channel, std::string("CONTEXT_ENTER_FAILED"));
    return false;
  }
  // What GetException answers stays from the function's last call until a call throws
  // or returns: a call that ends with neither would answer with an old exception.
  function->ClearException();
  CefRefPtr<CefV8Value> result = function->ExecuteFunctionWithContext(context, nullptr, {text});
  // From here on page code runs inside every call and inside Exit (the reactions it
  // queued): each answer is sent before the Exit that may run more of the page.
  if (!result) {
    SendFailureAnswer(handler, id, channel, function->GetException());
    context->Exit();
    return false;
  }
  // A promise, and anything else with a callable "then", is waited for, as `await` waits
  // for it: promises of promise libraries or frameworks too (their async functions may
  // return such a promise). Reading "then" may run a getter of the page's.
  CefRefPtr<CefV8Value> then;
  if (result->IsObject()) {
    then = result->GetValue("then");
    if (!then) {
      // Reading it threw (a getter, a revoked Proxy): `await` rejects with what was
      // thrown, so the handler failed as if it had thrown that itself.
      SendFailureAnswer(handler, id, channel, result->GetException());
      context->Exit();
      return false;
    }
  }
  const bool callable_then = then && then->IsFunction();
  if (callable_then || result->IsPromise()) {
    // thenable.then(thenFn).catch(catchFn): the catch also sees a rejection of the
    // handler's own promise. An already settled promise answers at the latest in Exit.
    const uint64_t token = message.token;
    auto answered = std::make_shared<bool>(false);
    CefRefPtr<CefV8Value> then_function = CefV8Value::CreateFunction(
        "__zelThen", new PromiseSettleHandler(this, key, id, channel, false, token, answered));
    CefRefPtr<CefV8Value> catch_function = CefV8Value::CreateFunction(
        "__zelCatch", new PromiseSettleHandler(this, key, id, channel, true, token, answered));
    bool wired = false;
    if (then_function && catch_function && callable_then) {
      CefRefPtr<CefV8Value> chained =
          then->ExecuteFunctionWithContext(context, result, {then_function});
      CefRefPtr<CefV8Value> catch_method =
          chained && chained->IsObject() ? chained->GetValue("catch") : nullptr;
      if (catch_method && catch_method->IsFunction()) {
        catch_method->ExecuteFunctionWithContext(context, chained, {catch_function});
        wired = true;
      }
    }
    if (!wired && !*answered) {
      // No settle may answer after this one.
      *answered = true;
      SendAnswer(handler, zel_wire::kError, id, channel, std::string("PROMISE_WIRE_FAILED"));
    }
    context->Exit();
    return wired;
  }
  SendAnswer(handler, zel_wire::kReply, id, channel,
             result->IsString() ? result->GetStringValue() : CefString());
  context->Exit();
  return false;
}

void ChildApp::AnswerSettledRequest(uint64_t key, const std::string& channel, uint64_t token,
                                    uint32_t request_id, const SettleAnswer& answer,
                                    bool* answered) {
  // A settle the page calls twice, after a failed wiring, or after a reset (perhaps with a
  // new installation and new messages on the channel) does nothing: tokens are never
  // reused, so the head is the request's only while it waits in its own installation.
  if (*answered || !IsHeadOf(key, channel, token)) return;
  *answered = true;
  SendAnswer(FindBridge(key)->handler, answer.kind, request_id, channel, answer.text);
  // Sending runs no page code, so the head is still the answered request.
  FindBridge(key)->inbound_queues.find(channel)->second.messages.pop_front();
  DrainChannel(key, channel);
}

void ChildApp::SettlePageRequest(uint64_t key, const BridgeMessage& message) {
  BridgeInstallation* bridge = FindBridge(key);
  CefRefPtr<BridgeHandler> handler = bridge ? bridge->handler : nullptr;
  if (!handler) return;
  PendingRequest request;
  if (!handler->TakePendingRequest(message.request_id, message.channel, &request)) return;
  if (!request.context || !request.promise || !request.context->Enter()) return;
  SettleWithAnswer(request.promise, message.kind, message.payload);
  // The page's reactions to the settled promise run here.
  request.context->Exit();
}
