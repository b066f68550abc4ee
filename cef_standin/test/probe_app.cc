// A small application for the runtime's own tests: it exercises the CEF API the way the
// subprocess does, on request from the tests.
//
// In every context it installs `probe` with native functions:
//   probe.define(obj, key, value, attribute) -> SetValue's result
//   probe.call(fn, ...args)        -> {value, exception} of ExecuteFunctionWithContext (nested)
//   probe.promise()                -> CreatePromise (kept for "probe.settle"), or null
//   probe.copyBuffer(arrayBuffer)  -> CreateArrayBufferWithCopy of its bytes, or null
//   probe.enter()                  -> whether Enter on the current context succeeded
//   probe.fail(text)               -> throws text through the handler's exception
//   probe.routers()                -> [created, refused] router counts
// Process messages it handles:
//   "probe.call" [context id, global function name]: calls it (outermost) and answers
//       "probe.result" [returned value as string or "", exception message or "", afterFlag]
//   "probe.settle" [promise index, resolve?, text, enter?]: settles a kept promise, inside
//       the context it was made in when enter? is true, else outside any context
//   "probe.peek" [context id, global name]: reads the global without entering the context
//       and answers "probe.peeked" [whether a value came back]
//   "ZEL": echoes the region's bytes as "ZEL_ECHO" through a new shared-memory builder,
//       or answers "probe.shmFailed" / "probe.noRegion"
// Everything else is offered to the routers made from extra_info "router_configs".
#include <algorithm>
#include <string>
#include <vector>

#include "addon/app_factory.h"
#include "include/cef_app.h"
#include "include/cef_path_util.h"
#include "include/cef_shared_process_message_builder.h"
#include "include/wrapper/cef_message_router.h"
#include "runtime/context_registry.h"

namespace {

class ProbeApp;

class ProbeHandler : public CefV8Handler {
 public:
  explicit ProbeHandler(ProbeApp* app) : app_(app) {}
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
               CefString& exception) override;

 private:
  ProbeApp* app_;
  IMPLEMENT_REFCOUNTING(ProbeHandler);
};

class ProbeApp : public CefApp, public CefRenderProcessHandler {
 public:
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override {
    CefString temp;
    // The temporary directory itself is registered, so tests see what CefGetPath answered.
    registrar->AddCustomScheme(CefGetPath(PK_DIR_TEMP, temp) ? temp : CefString("no-temp"), 0);
    registrar->AddCustomScheme("probe", CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_SECURE);
    registrar->AddCustomScheme("line\nbreak", -1);
  }

  void OnBrowserCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefDictionaryValue> extra_info) override {
    if (!extra_info) return;
    CefRefPtr<CefListValue> configs = extra_info->GetList("router_configs");
    for (size_t i = 0; configs && i < configs->GetSize(); ++i) {
      CefRefPtr<CefDictionaryValue> entry = configs->GetDictionary(i);
      CefMessageRouterConfig config;
      config.js_query_function = entry ? entry->GetString("js_query_function") : CefString();
      config.js_cancel_function = entry ? entry->GetString("js_cancel_function") : CefString();
      CefRefPtr<CefMessageRouterRendererSide> router = CefMessageRouterRendererSide::Create(config);
      if (router) {
        routers_.push_back(router);
      } else {
        ++refused_;
      }
    }
  }

  void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override {
    for (auto& router : routers_) router->OnContextCreated(browser, frame, context);
    contexts_.push_back(context);
    CefRefPtr<CefV8Value> probe = CefV8Value::CreateObject(nullptr, nullptr);
    CefRefPtr<CefV8Handler> handler = new ProbeHandler(this);
    for (const char* name :
         {"define", "call", "promise", "copyBuffer", "enter", "fail", "routers"}) {
      probe->SetValue(name, CefV8Value::CreateFunction(name, handler), V8_PROPERTY_ATTRIBUTE_NONE);
    }
    context->GetGlobal()->SetValue("probe", probe, V8_PROPERTY_ATTRIBUTE_NONE);
  }

  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override {
    for (auto& router : routers_) router->OnContextReleased(browser, frame, context);
  }

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefProcessId source, CefRefPtr<CefProcessMessage> message) override {
    const std::string name = message->GetName().ToString();
    if (name == "probe.call") return CallFromTask(frame, message->GetArgumentList());
    if (name == "probe.settle") return Settle(message->GetArgumentList());
    if (name == "probe.peek") return Peek(frame, message->GetArgumentList());
    if (name == "ZEL") return Echo(frame, message);
    for (auto& router : routers_) {
      if (router->OnProcessMessageReceived(browser, frame, source, message)) return true;
    }
    return false;
  }

  struct KeptPromise {
    CefRefPtr<CefV8Value> promise;
    CefRefPtr<CefV8Context> context;
  };
  std::vector<KeptPromise> promises_;
  std::vector<CefRefPtr<CefMessageRouterRendererSide>> routers_;
  int refused_ = 0;

 private:
  CefRefPtr<CefV8Context> ContextById(int id) {
    for (auto& context : contexts_) {
      if (cef_standin::ContextIdOf(context.get()) == id) return context;
    }
    return nullptr;
  }

  bool CallFromTask(CefRefPtr<CefFrame> frame, CefRefPtr<CefListValue> args) {
    CefRefPtr<CefV8Context> context = ContextById(args->GetInt(0));
    if (!context || !context->Enter()) return false;
    CefRefPtr<CefV8Value> global = context->GetGlobal();
    CefRefPtr<CefV8Value> function = global->GetValue(args->GetString(1));
    CefRefPtr<CefV8Value> result = function->ExecuteFunctionWithContext(context, nullptr, {});
    CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create("probe.result");
    CefRefPtr<CefListValue> out = reply->GetArgumentList();
    out->SetString(0, result && result->IsString() ? result->GetStringValue() : CefString());
    out->SetString(1, function->HasException() ? function->GetException()->GetMessage()
                                               : CefString());
    CefRefPtr<CefV8Value> flag = global->GetValue("afterFlag");
    out->SetString(2, flag && flag->IsString() ? flag->GetStringValue() : CefString());
    context->Exit();
    frame->SendProcessMessage(PID_BROWSER, reply);
    return true;
  }

  bool Settle(CefRefPtr<CefListValue> args) {
    const int index = args->GetInt(0);
    if (index < 0 || static_cast<size_t>(index) >= promises_.size()) return false;
    const KeptPromise& kept = promises_[static_cast<size_t>(index)];
    const bool enter = args->GetBool(3);
    if (enter && !kept.context->Enter()) return false;
    const bool settled =
        args->GetBool(1) ? kept.promise->ResolvePromise(CefV8Value::CreateString(args->GetString(2)))
                         : kept.promise->RejectPromise(args->GetString(2));
    if (enter) kept.context->Exit();
    return settled;
  }

  bool Peek(CefRefPtr<CefFrame> frame, CefRefPtr<CefListValue> args) {
    CefRefPtr<CefV8Context> context = ContextById(args->GetInt(0));
    if (!context) return false;
    CefRefPtr<CefV8Value> global = context->GetGlobal();
    CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create("probe.peeked");
    reply->GetArgumentList()->SetBool(0, global && global->GetValue(args->GetString(1)) != nullptr);
    frame->SendProcessMessage(PID_BROWSER, reply);
    return true;
  }

  bool Echo(CefRefPtr<CefFrame> frame, CefRefPtr<CefProcessMessage> message) {
    CefRefPtr<CefSharedMemoryRegion> region = message->GetSharedMemoryRegion();
    if (!region || !region->IsValid()) {
      frame->SendProcessMessage(PID_BROWSER, CefProcessMessage::Create("probe.noRegion"));
      return true;
    }
    CefRefPtr<CefSharedProcessMessageBuilder> builder =
        CefSharedProcessMessageBuilder::Create("ZEL_ECHO", region->Size());
    if (!builder || !builder->IsValid()) {
      frame->SendProcessMessage(PID_BROWSER, CefProcessMessage::Create("probe.shmFailed"));
      return true;
    }
    std::copy_n(static_cast<const char*>(region->Memory()), region->Size(),
                static_cast<char*>(builder->Memory()));
    frame->SendProcessMessage(PID_BROWSER, builder->Build());
    return true;
  }

  std::vector<CefRefPtr<CefV8Context>> contexts_;
  IMPLEMENT_REFCOUNTING(ProbeApp);
};

CefRefPtr<CefV8Value> CallResult(CefRefPtr<CefV8Value> function, const CefV8ValueList& arguments) {
  CefV8ValueList rest(arguments.begin() + 1, arguments.end());
  CefRefPtr<CefV8Value> value =
      function->ExecuteFunctionWithContext(CefV8Context::GetCurrentContext(), nullptr, rest);
  CefRefPtr<CefV8Value> result = CefV8Value::CreateObject(nullptr, nullptr);
  result->SetValue("value", value ? value : CefV8Value::CreateUndefined(),
                   V8_PROPERTY_ATTRIBUTE_NONE);
  result->SetValue("exception",
                   function->HasException()
                       ? CefV8Value::CreateString(function->GetException()->GetMessage())
                       : CefV8Value::CreateNull(),
                   V8_PROPERTY_ATTRIBUTE_NONE);
  return result;
}

bool ProbeHandler::Execute(const CefString& name, CefRefPtr<CefV8Value>,
                           const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                           CefString& exception) {
  const std::string function = name.ToString();
  if (function == "define" && arguments.size() == 4) {
    retval = CefV8Value::CreateBool(arguments[0]->SetValue(
        arguments[1]->GetStringValue(), arguments[2],
        static_cast<CefV8Value::PropertyAttribute>(arguments[3]->GetIntValue())));
  } else if (function == "call" && !arguments.empty() && arguments[0]->IsFunction()) {
    retval = CallResult(arguments[0], arguments);
  } else if (function == "promise") {
    CefRefPtr<CefV8Value> promise = CefV8Value::CreatePromise();
    if (promise) app_->promises_.push_back({promise, CefV8Context::GetCurrentContext()});
    retval = promise ? promise : CefV8Value::CreateNull();
  } else if (function == "copyBuffer" && arguments.size() == 1 && arguments[0]->IsArrayBuffer()) {
    CefRefPtr<CefV8Value> copy = CefV8Value::CreateArrayBufferWithCopy(
        arguments[0]->GetArrayBufferData(), arguments[0]->GetArrayBufferByteLength());
    retval = copy ? copy : CefV8Value::CreateNull();
  } else if (function == "enter") {
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    const bool entered = context && context->Enter();
    if (entered) context->Exit();
    retval = CefV8Value::CreateBool(entered);
  } else if (function == "fail" && arguments.size() == 1) {
    exception = arguments[0]->GetStringValue();
  } else if (function == "routers") {
    retval = CefV8Value::CreateArray(2);
    retval->SetValue(0, CefV8Value::CreateInt(static_cast<int>(app_->routers_.size())));
    retval->SetValue(1, CefV8Value::CreateInt(app_->refused_));
  } else {
    exception = "probe: bad call of " + function;
  }
  return true;
}

}  // namespace

namespace cef_standin {

CefRefPtr<CefApp> CreateRendererApp() { return new ProbeApp(); }

}  // namespace cef_standin
