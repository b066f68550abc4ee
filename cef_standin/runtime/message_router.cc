// Renderer side of the JavaScript query router.
//
// Each router installs its query and cancel functions on the window object of every
// context it is told about. A query sends "<query function>Msg" with the arguments
// [context id, request id, request text, persistent] to the browser process, a cancel sends
// "<cancel function>Msg" with [context id, request id]. The browser process answers with
// "<query function>Msg": [context id, request id, true, response] or
// [context id, request id, false, error code, error message]. Those answers are the only
// messages a router claims. Every event the router is told about is recorded in its
// process's router log.
#include "include/wrapper/cef_message_router.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/context_registry.h"
#include "runtime/process_state.h"

namespace cef_standin {
namespace {

constexpr size_t kDefaultMessageSizeThreshold = 16384;
// Appended to a function name to form its process message name; for example, "cefQuery" gives
// "cefQueryMsg".
constexpr const char kMessageSuffix[] = "Msg";

// Declared ahead because RouterFunctionHandler holds a weak pointer to it.
class RouterImpl;

// Calls of the installed functions reach the router while it exists; afterwards they
// are ignored.
class RouterFunctionHandler : public CefV8Handler {
 public:
  // The weak pointer refers to the router's self_; once the router is destroyed, lock() fails and
  // the installed functions stop reaching it.
  explicit RouterFunctionHandler(std::weak_ptr<RouterImpl*> router) : router_(std::move(router)) {}
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
               CefString& exception) override;

 private:
  std::weak_ptr<RouterImpl*> router_;
  IMPLEMENT_REFCOUNTING(RouterFunctionHandler);
};

// A query awaiting its answer, keyed in pending_ by (context id, request id); the context is kept
// so the callbacks can run in it.
struct PendingQuery {
  CefRefPtr<CefV8Context> context;
  CefRefPtr<CefV8Value> on_success;
  CefRefPtr<CefV8Value> on_failure;
  bool persistent = false;
};

class RouterImpl : public CefMessageRouterRendererSide {
 public:
  // process_ is taken once, here, so records and runtime-work marks always go to the process that
  // was current when the router was made.
  explicit RouterImpl(const CefMessageRouterConfig& config)
      : config_(config),
        query_name_(config.js_query_function.ToString()),
        cancel_name_(config.js_cancel_function.ToString()),
        process_(CurrentProcess()),
        self_(std::make_shared<RouterImpl*>(this)) {}

  // The last reference is gone: tests see that each router is released exactly once.
  ~RouterImpl() override { Record("destroyed", nullptr, nullptr, std::string(), false); }

  // A null browser or context means no filter on it; with either filter given, queries whose
  // context or its browser is null are not counted.
  int GetPendingCount(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context) override {
    int count = 0;
    for (const auto& entry : pending_) {
      const CefRefPtr<CefV8Context>& owner = entry.second.context;
      if (context && !(owner && owner->IsSame(context))) continue;
      if (browser) {
        CefRefPtr<CefBrowser> owner_browser = owner ? owner->GetBrowser() : nullptr;
        if (!owner_browser || !owner_browser->IsSame(browser)) continue;
      }
      ++count;
    }
    return count;
  }

  void OnContextCreated(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override {
    // The event is recorded before the null check, so a null context still appears in the log,
    // with id 0.
    Record("contextCreated", context, frame, std::string(), false);
    if (!context) return;
    contexts_.push_back(context);
    CefRefPtr<CefV8Value> window = context->GetGlobal();
    if (!window) return;
    // Read-only, non-enumerable and non-deletable, so page script cannot replace, list or remove
    // the two functions.
    const auto attributes = static_cast<CefV8Value::PropertyAttribute>(
        V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTENUM |
        V8_PROPERTY_ATTRIBUTE_DONTDELETE);
    // One handler serves both functions; Execute tells them apart by the called name.
    CefRefPtr<CefV8Handler> handler = new RouterFunctionHandler(self_);
    window->SetValue(config_.js_query_function,
                     CefV8Value::CreateFunction(config_.js_query_function, handler), attributes);
    window->SetValue(config_.js_cancel_function,
                     CefV8Value::CreateFunction(config_.js_cancel_function, handler), attributes);
  }

  void OnContextReleased(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override {
    Record("contextReleased", context, frame, std::string(), false);
    for (auto it = contexts_.begin(); it != contexts_.end();) {
      // erase returns the next iterator; a null context matches no entry.
      it = (context && (*it)->IsSame(context)) ? contexts_.erase(it) : it + 1;
    }
    // An unregistered context answers 0, so queries filed under context id 0 are then dropped.
    const int id = ContextIdOf(context.get());
    for (auto it = pending_.begin(); it != pending_.end();) {
      it = it->first.first == id ? pending_.erase(it) : std::next(it);
    }
  }

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> frame,
                                CefProcessId /*source_process*/,
                                CefRefPtr<CefProcessMessage> message) override {
    // A null message gives an empty name, which is never claimed.
    const std::string name = message ? message->GetName().ToString() : std::string();
    const bool claimed = name == query_name_ + kMessageSuffix;
    // No context is passed here, so the record's context id is 0.
    Record("message", nullptr, frame, name, claimed);
    if (claimed) DeliverResponse(message->GetArgumentList());
    return claimed;
  }

  // The query and cancel functions.
  void Execute(const std::string& name, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) {
    // The current context is the one whose script called the function; without one, neither retval
    // nor exception is set.
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    if (!context) return;
    if (name == query_name_) {
      Query(context, arguments, retval, exception);
    } else if (name == cancel_name_) {
      Cancel(context, arguments, exception);
    }
  }

 private:
  // Validates the argument object, files the query as pending, sends it to the browser process and
  // returns its request id.
  void Query(CefRefPtr<CefV8Context> context, const CefV8ValueList& arguments,
             CefRefPtr<CefV8Value>& retval, CefString& exception) {
    if (arguments.size() != 1 || !arguments[0]->IsObject()) {
      exception = "Invalid arguments; expecting a single object";
      return;
    }
    CefRefPtr<CefV8Value> arg = arguments[0];
    CefRefPtr<CefV8Value> request = arg->GetValue("request");
    if (!request || !request->IsString()) {
      exception = "Invalid arguments; object member 'request' is required and must have type string";
      return;
    }
    PendingQuery query;
    query.context = context;
    // onSuccess and onFailure are optional; a missing one stays null and its answer is dropped.
    if (!TakeFunction(arg, "onSuccess", &query.on_success, exception)) return;
    if (!TakeFunction(arg, "onFailure", &query.on_failure, exception)) return;
    CefRefPtr<CefV8Value> persistent = arg->GetValue("persistent");
    // Only a real boolean true counts; 1 or "true" leave the query non-persistent.
    query.persistent = persistent && persistent->IsBool() && persistent->GetBoolValue();

    const int context_id = ContextIdOf(context.get());
    // A single counter per router, starting at 1, so request ids differ even across contexts.
    const int request_id = next_request_id_++;
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(query_name_ + kMessageSuffix);
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    args->SetInt(0, context_id);
    args->SetInt(1, request_id);
    args->SetString(2, request->GetStringValue());
    args->SetBool(3, query.persistent);
    // Filed even when the context has no frame and nothing is sent, so the id returned below can
    // still be cancelled.
    pending_[{context_id, request_id}] = query;
    if (CefRefPtr<CefFrame> frame = context->GetFrame()) {
      frame->SendProcessMessage(PID_BROWSER, message);
    }
    retval = CefV8Value::CreateInt(request_id);
  }

  // Sends a cancel only for a query still pending in the calling context; unknown or finished ids
  // are ignored without an exception.
  void Cancel(CefRefPtr<CefV8Context> context, const CefV8ValueList& arguments,
              CefString& exception) {
    if (arguments.size() != 1 || !arguments[0]->IsInt()) {
      exception = "Invalid arguments; expecting a single integer";
      return;
    }
    const int context_id = ContextIdOf(context.get());
    const int request_id = arguments[0]->GetIntValue();
    if (pending_.erase({context_id, request_id}) == 0) return;
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(cancel_name_ + kMessageSuffix);
    message->GetArgumentList()->SetInt(0, context_id);
    message->GetArgumentList()->SetInt(1, request_id);
    if (CefRefPtr<CefFrame> frame = context->GetFrame()) {
      frame->SendProcessMessage(PID_BROWSER, message);
    }
  }

  // Absent and undefined members succeed and leave *out untouched; any other non-function value,
  // such as onSuccess: 5, sets the exception and fails.
  static bool TakeFunction(CefRefPtr<CefV8Value> arg, const char* key,
                           CefRefPtr<CefV8Value>* out, CefString& exception) {
    if (!arg->HasValue(key)) return true;
    CefRefPtr<CefV8Value> value = arg->GetValue(key);
    if (value && value->IsFunction()) {
      *out = value;
      return true;
    }
    if (value && value->IsUndefined()) return true;
    exception = std::string("Invalid arguments; object member '") + key +
                "' must have type function";
    return false;
  }

  // Matches the answer to its pending query and calls onSuccess(response) or onFailure(code,
  // message) inside the query's context.
  void DeliverResponse(CefRefPtr<CefListValue> args) {
    if (!args || args->GetSize() < 4) return;
    const std::pair<int, int> key{args->GetInt(0), args->GetInt(1)};
    auto it = pending_.find(key);
    if (it == pending_.end()) return;
    // Copied before any erase, because erase would destroy the entry the iterator points to.
    PendingQuery query = it->second;
    const bool success = args->GetBool(2);
    // A failure ends any query; a success ends it only when it is not persistent, so persistent
    // queries keep receiving answers.
    if (!success || !query.persistent) pending_.erase(it);

    CefV8ValueList call_args;
    CefRefPtr<CefV8Value> callback;
    bool entered;
    {
      // Marks the router's own Enter as runtime work, so an armed kEnter fault is kept for the
      // application's next request.
      ScopedRuntimeWork own_work(process_);
      entered = query.context->Enter();
    }
    // When entering fails, the answer is dropped, but the query stays removed unless it was a
    // persistent success.
    if (!entered) return;
    if (success) {
      callback = query.on_success;
      call_args.push_back(CefV8Value::CreateString(args->GetString(3)));
    } else {
      callback = query.on_failure;
      call_args.push_back(CefV8Value::CreateInt(args->GetInt(3)));
      call_args.push_back(CefV8Value::CreateString(args->GetString(4)));
    }
    if (callback) callback->ExecuteFunctionWithContext(query.context, nullptr, call_args);
    // Pairs with the successful Enter above, whether or not a callback ran.
    query.context->Exit();
  }

  // Appends one event to the process's router log; with no process it does nothing, and frame_id
  // is empty without a frame.
  void Record(const char* event, CefRefPtr<CefV8Context> context, CefRefPtr<CefFrame> frame,
              const std::string& message_name, bool claimed) {
    if (!process_) return;
    RouterEvent entry;
    entry.query_function = query_name_;
    entry.event = event;
    entry.context_id = ContextIdOf(context.get());
    entry.frame_id = frame ? frame->GetIdentifier().ToString() : std::string();
    entry.message_name = message_name;
    entry.claimed = claimed;
    process_->router_log.push_back(entry);
  }

  CefMessageRouterConfig config_;
  std::string query_name_;
  std::string cancel_name_;
  ProcessState* process_;
  // Owned only by the router, so it expires with it and cuts off every handler holding a weak
  // copy.
  std::shared_ptr<RouterImpl*> self_;
  // Keeps a reference to each created context until OnContextReleased removes it.
  std::vector<CefRefPtr<CefV8Context>> contexts_;
  std::map<std::pair<int, int>, PendingQuery> pending_;  // by (context id, request id)
  int next_request_id_ = 1;
};

// Always reports the call as handled; after the router is gone, the call has no effect.
bool RouterFunctionHandler::Execute(const CefString& name, CefRefPtr<CefV8Value> /*object*/,
                                    const CefV8ValueList& arguments,
                                    CefRefPtr<CefV8Value>& retval, CefString& exception) {
  std::shared_ptr<RouterImpl*> router = router_.lock();
  if (router) (*router)->Execute(name.ToString(), arguments, retval, exception);
  return true;
}

}  // namespace
}  // namespace cef_standin

// Default names give "cefQueryMsg" and "cefQueryCancelMsg" as message names.
CefMessageRouterConfig::CefMessageRouterConfig()
    : js_query_function("cefQuery"),
      js_cancel_function("cefQueryCancel"),
      message_size_threshold(cef_standin::kDefaultMessageSizeThreshold) {}

CefRefPtr<CefMessageRouterRendererSide> CefMessageRouterRendererSide::Create(
    const CefMessageRouterConfig& config) {
  // Both names are needed to form the message names and window properties, so an empty one gives
  // no router.
  if (config.js_query_function.empty() || config.js_cancel_function.empty()) return nullptr;
  return new cef_standin::RouterImpl(config);
}
