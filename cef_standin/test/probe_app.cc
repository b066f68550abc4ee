// A small application for the runtime's own tests: it exercises the CEF API the way the
// subprocess does, on request from the tests.
//
// In every context (of every world) it installs `probe` with native functions:
//   probe.define(obj, key, value, attribute) -> SetValue's result
//   probe.call(fn, ...args)        -> {value, exception} of ExecuteFunctionWithContext (nested)
//   probe.promise()                -> CreatePromise (kept for "probe.settle"), or null
//   probe.copyBuffer(arrayBuffer)  -> CreateArrayBufferWithCopy of its bytes, or null
//   probe.enter()                  -> whether Enter on the current context succeeded
//   probe.fail(text)               -> throws text through the handler's exception
//   probe.routers()                -> [created, refused] router counts
//   probe.echo(value)              -> its argument
//   probe.makeFunction(name)       -> a new function (CreateFunction) on a new handler that
//                                     acts as probe[name]
//   probe.makeAccessorObject()     -> a new object (CreateObject with an accessor) whose
//                                     property "x" the accessor answers
//   probe.keepArgument(value)      -> keeps the wrapped argument (CefV8Value) until
//                                     probe.dropKept(); probe.keepCreated(n) the same for
//                                     CreateString of n letters
//   probe.frameInfo()              -> [frame id, IsMain, IsValid, the browser's main frame
//                                     id, URL] of the current context's frame
//   probe.isMainWorld()            -> whether the current context is its frame's
//                                     GetV8Context()
//   probe.send(text)               -> sends "probe.sent" [text] through the current
//                                     context's frame
//   probe.log(text)                -> cef_log of the text as a warning
// Process messages it handles:
//   "probe.call" [context id, global function name, enter?]: calls it from the task, inside
//       Enter/Exit when enter? is true, and answers "probe.result" [returned value as
//       string or "", exception message or "", afterFlag read before Exit or "" when not
//       entered, afterFlag read after the call or the Exit]
//   "probe.settle" [promise index, resolve?, text, enter?]: settles a kept promise, inside
//       the context it was made in when enter? is true, else outside any context
//   "probe.settleOnRelease" [promise index, text]: resolves that promise from inside the
//       next OnContextReleased (the released context entered, no Enter of the probe's)
//   "probe.getContext": asks the frame for its context (GetV8Context) and answers
//       "probe.gotContext" [context id or 0]; the event log notes before and after
//   "probe.events": answers "probe.eventLog" [what happened, in order] and forgets it:
//       "created <context id> <frame id>", "released ...", "getContext ...",
//       "browserCreated <browser id> <extra_info's "tag" or ->", "browserDestroyed <id>"
//   "probe.browsers": answers "probe.browserList" with one entry per browser object it was
//       given in OnBrowserCreated, in order: "<id> <main frame id or -> <IsValid> <index of
//       the first object IsSame finds equal>"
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
#include "include/internal/cef_logging_internal.h"
#include "include/wrapper/cef_message_router.h"
#include "runtime/context_registry.h"

namespace {

class ProbeApp;

class ProbeAccessor : public CefV8Accessor {
 public:
  bool Get(const CefString&, const CefRefPtr<CefV8Value>, CefRefPtr<CefV8Value>& retval,
           CefString&) override {
    retval = CefV8Value::CreateString("accessed");
    return true;
  }
  bool Set(const CefString&, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value>,
           CefString&) override {
    return true;
  }

 private:
  IMPLEMENT_REFCOUNTING(ProbeAccessor);
};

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

  void OnBrowserCreated(CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefDictionaryValue> extra_info) override {
    events_.push_back("browserCreated " + std::to_string(browser->GetIdentifier()) + " " +
                      (extra_info && extra_info->HasKey("tag")
                           ? extra_info->GetString("tag").ToString()
                           : std::string("-")));
    browsers_.push_back(browser);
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

  void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override {
    events_.push_back("browserDestroyed " + std::to_string(browser->GetIdentifier()));
  }

  void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override {
    Note("created", context, frame);
    for (auto& router : routers_) router->OnContextCreated(browser, frame, context);
    contexts_.push_back(context);
    CefRefPtr<CefV8Value> probe = CefV8Value::CreateObject(nullptr, nullptr);
    CefRefPtr<CefV8Handler> handler = new ProbeHandler(this);
    for (const char* name :
         {"define", "call", "promise", "copyBuffer", "enter", "fail", "routers", "echo",
          "makeFunction", "makeAccessorObject", "keepArgument", "keepCreated", "dropKept",
          "frameInfo", "isMainWorld", "send", "log"}) {
      probe->SetValue(name, CefV8Value::CreateFunction(name, handler), V8_PROPERTY_ATTRIBUTE_NONE);
    }
    context->GetGlobal()->SetValue("probe", probe, V8_PROPERTY_ATTRIBUTE_NONE);
  }

  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override {
    Note("released", context, frame);
    for (auto& router : routers_) router->OnContextReleased(browser, frame, context);
    // Nothing of the probe's keeps a released context (its promises aside).
    contexts_.erase(std::remove_if(contexts_.begin(), contexts_.end(),
                                   [&](const CefRefPtr<CefV8Context>& kept) {
                                     return kept->IsSame(context);
                                   }),
                    contexts_.end());
    if (settle_on_release_ >= 0 && static_cast<size_t>(settle_on_release_) < promises_.size()) {
      promises_[static_cast<size_t>(settle_on_release_)].promise->ResolvePromise(
          CefV8Value::CreateString(settle_text_));
      settle_on_release_ = -1;
    }
  }

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefProcessId source, CefRefPtr<CefProcessMessage> message) override {
    const std::string name = message->GetName().ToString();
    if (name == "probe.call") return CallFromTask(frame, message->GetArgumentList());
    if (name == "probe.settle") return Settle(message->GetArgumentList());
    if (name == "probe.settleOnRelease") {
      settle_on_release_ = message->GetArgumentList()->GetInt(0);
      settle_text_ = message->GetArgumentList()->GetString(1);
      return true;
    }
    if (name == "probe.getContext") return GetContext(frame);
    if (name == "probe.events") return SendEvents(frame);
    if (name == "probe.browsers") return SendBrowsers(frame);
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
  std::vector<CefRefPtr<CefV8Value>> kept_values_;
  std::vector<CefRefPtr<CefMessageRouterRendererSide>> routers_;
  int refused_ = 0;

 private:
  void Note(const std::string& event, CefRefPtr<CefV8Context> context, CefRefPtr<CefFrame> frame) {
    events_.push_back(event + " " + std::to_string(cef_standin::ContextIdOf(context.get())) + " " +
                      (frame ? frame->GetIdentifier().ToString() : std::string("-")));
  }

  bool GetContext(CefRefPtr<CefFrame> frame) {
    events_.push_back("getContext before");
    CefRefPtr<CefV8Context> context = frame->GetV8Context();
    events_.push_back("getContext after");
    CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create("probe.gotContext");
    reply->GetArgumentList()->SetInt(0, context ? cef_standin::ContextIdOf(context.get()) : 0);
    frame->SendProcessMessage(PID_BROWSER, reply);
    return true;
  }

  bool SendEvents(CefRefPtr<CefFrame> frame) {
    CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create("probe.eventLog");
    CefRefPtr<CefListValue> list = reply->GetArgumentList();
    for (size_t i = 0; i < events_.size(); ++i) list->SetString(i, events_[i]);
    events_.clear();
    frame->SendProcessMessage(PID_BROWSER, reply);
    return true;
  }

  bool SendBrowsers(CefRefPtr<CefFrame> frame) {
    CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create("probe.browserList");
    CefRefPtr<CefListValue> list = reply->GetArgumentList();
    for (size_t i = 0; i < browsers_.size(); ++i) {
      size_t same = 0;
      while (!browsers_[same]->IsSame(browsers_[i])) ++same;
      CefRefPtr<CefFrame> main = browsers_[i]->GetMainFrame();
      list->SetString(i, std::to_string(browsers_[i]->GetIdentifier()) + " " +
                             (main ? main->GetIdentifier().ToString() : std::string("-")) + " " +
                             (browsers_[i]->IsValid() ? "true" : "false") + " " +
                             std::to_string(same));
    }
    frame->SendProcessMessage(PID_BROWSER, reply);
    return true;
  }

  CefRefPtr<CefV8Context> ContextById(int id) {
    for (auto& context : contexts_) {
      if (cef_standin::ContextIdOf(context.get()) == id) return context;
    }
    return nullptr;
  }

  // The global "afterFlag" of |context|, read inside the context.
  static CefString AfterFlag(CefRefPtr<CefV8Context> context) {
    CefRefPtr<CefV8Value> flag = context->GetGlobal()->GetValue("afterFlag");
    return flag && flag->IsString() ? flag->GetStringValue() : CefString();
  }

  bool CallFromTask(CefRefPtr<CefFrame> frame, CefRefPtr<CefListValue> args) {
    CefRefPtr<CefV8Context> context = ContextById(args->GetInt(0));
    const bool enter = args->GetBool(2);
    if (!context || !context->Enter()) return false;
    CefRefPtr<CefV8Value> function = context->GetGlobal()->GetValue(args->GetString(1));
    if (!enter) context->Exit();
    CefRefPtr<CefV8Value> result = function->ExecuteFunctionWithContext(context, nullptr, {});
    CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create("probe.result");
    CefRefPtr<CefListValue> out = reply->GetArgumentList();
    out->SetString(0, result && result->IsString() ? result->GetStringValue() : CefString());
    out->SetString(1, function->HasException() ? function->GetException()->GetMessage()
                                               : CefString());
    out->SetString(2, enter ? AfterFlag(context) : CefString());
    if (enter) context->Exit();
    // Entered again only to read the flag: whatever ran, ran before this Enter.
    if (!context->Enter()) return false;
    out->SetString(3, AfterFlag(context));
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
  std::vector<CefRefPtr<CefBrowser>> browsers_;
  std::vector<std::string> events_;
  int settle_on_release_ = -1;
  CefString settle_text_;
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
  } else if (function == "echo" && arguments.size() == 1) {
    retval = arguments[0];
  } else if (function == "makeFunction" && arguments.size() == 1) {
    retval = CefV8Value::CreateFunction(arguments[0]->GetStringValue(), new ProbeHandler(app_));
  } else if (function == "makeAccessorObject") {
    retval = CefV8Value::CreateObject(new ProbeAccessor(), nullptr);
    retval->SetValue("x", V8_PROPERTY_ATTRIBUTE_NONE);
  } else if (function == "keepArgument" && arguments.size() == 1) {
    app_->kept_values_.push_back(arguments[0]);
  } else if (function == "keepCreated" && arguments.size() == 1) {
    app_->kept_values_.push_back(CefV8Value::CreateString(
        std::string(static_cast<size_t>(arguments[0]->GetIntValue()), 'k')));
  } else if (function == "dropKept") {
    app_->kept_values_.clear();
  } else if (function == "frameInfo") {
    CefRefPtr<CefFrame> frame = CefV8Context::GetCurrentContext()->GetFrame();
    retval = CefV8Value::CreateArray(5);
    retval->SetValue(0, CefV8Value::CreateString(frame->GetIdentifier()));
    retval->SetValue(1, CefV8Value::CreateBool(frame->IsMain()));
    retval->SetValue(2, CefV8Value::CreateBool(frame->IsValid()));
    CefRefPtr<CefFrame> main = frame->GetBrowser()->GetMainFrame();
    retval->SetValue(3, main ? CefV8Value::CreateString(main->GetIdentifier())
                             : CefV8Value::CreateNull());
    retval->SetValue(4, CefV8Value::CreateString(frame->GetURL()));
  } else if (function == "isMainWorld") {
    CefRefPtr<CefV8Context> current = CefV8Context::GetCurrentContext();
    CefRefPtr<CefV8Context> main = current->GetFrame()->GetV8Context();
    retval = CefV8Value::CreateBool(main && main->IsSame(current));
  } else if (function == "send" && arguments.size() == 1) {
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("probe.sent");
    message->GetArgumentList()->SetString(0, arguments[0]->GetStringValue());
    CefV8Context::GetCurrentContext()->GetFrame()->SendProcessMessage(PID_BROWSER, message);
  } else if (function == "log" && arguments.size() == 1) {
    cef_log(__FILE__, __LINE__, LOGSEVERITY_WARNING,
            arguments[0]->GetStringValue().ToString().c_str());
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
