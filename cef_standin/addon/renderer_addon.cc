// The JavaScript face of the runtime: class Renderer, one simulated renderer process each.
//
//   new Renderer({tempDir})         tempDir is what CefGetPath(PK_DIR_TEMP) answers; without
//                                   it CefGetPath fails
//   registerSchemes()               CefExecuteProcess as a renderer -> [{name, options}]
//   executeProcess(args)            CefExecuteProcess with args (program name first) -> code
//   createBrowser(extraInfo)        OnBrowserCreated for the browser's first page -> browser id
//   closeBrowser(browserId)         every page of the browser, current or cached, ends: its
//                                   contexts are released, its frames detached, and
//                                   OnBrowserDestroyed runs for its browser object
//   createFrame(browserId, {main, url}) -> frame id (one main frame per browser; a
//                                   sub-frame belongs to the browser's current page). A main
//                                   frame without a URL is a new window's first document
//   setUrl(frameId, url)            a main frame's URL cannot become empty
//   createContext(frameId, {world}) OnContextCreated -> context id; world 0 (the default)
//                                   is the main world, any other number an isolated world.
//                                   A main-world context that GetV8Context made on demand
//                                   (announced then, nested in its caller) is answered
//                                   once instead of a new one. A main frame makes no second
//                                   document with an empty URL, a cached page none at all
//   releaseContext(contextId)       OnContextReleased, then the context is invalid and
//                                   forgotten (V8 may collect it); refused for a cached page
//   invalidateContext(contextId)    the context becomes invalid without an event
//   contextValid(contextId)         -> boolean
//   navigateMainFrame(frameId, url) a same-site navigation with the back-forward cache: a
//                                   new page with a browser object of its own
//                                   (OnBrowserCreated again, with the browser's extra
//                                   information) -> its main frame's id (no context yet);
//                                   the page left goes into the cache and runs its global
//                                   `onpagehide` ({type, persisted: true}) once
//   restoreFrame(frameId)           a cached page becomes current (what its main frame
//                                   sent while cached goes out now); the current one is
//                                   cached
//   evictFrame(frameId)             a cached page ends: contexts released, frames detached
//                                   (what waited to be sent is dropped and logged),
//                                   OnBrowserDestroyed for its browser object
//   navigateInitialDocument(frameId, url)  a new window's first navigation to a document
//                                   of the same origin: the window and its context carry
//                                   on with that URL, nothing is announced
//   frameState(frameId)             'main' | 'cached' | 'sub' | 'detached'
//   eval(contextId, source)         -> completion value (copied out) or throws V8's message;
//                                   in a cached page it evicts the page instead and throws.
//                                   Native code that runs a cached page's code (a call,
//                                   an evaluation) has the page evicted at the end of the
//                                   task, as Chromium evicts it
//   message(frameId, name, args)    OnProcessMessageReceived with an argument list -> boolean;
//                                   for the main frame of a cached page the browser process
//                                   drops the message (false; logged); a cached page's
//                                   sub-frames still receive
//   zel(frameId, bytes | null)      the same for a "ZEL" message in shared memory
//   takeSent()                      messages sent to the browser process since the last call
//   sentSizes()                     the same, dropped after reading only their names and
//                                   region sizes: [{name, size}] (nothing is copied)
//   takeLog()                       the process's log lines since the last call ("WARNING:
//                                   ..."): CEF's own warnings and the application's cef_log
//   prepareZel(bytes) -> region id  a "ZEL" region built once ...
//   zelPrepared(frameId, regionId)  ... and delivered as a new message each call, uncopied
//   expose(contextId, name, fn)     sets the page global `name` to the Node function `fn`, so
//                                   page code can act as the host or the browser mid-call
//   routerLog()                     what the routers were told, in order
//   failNext(what)                  'promise' | 'shm' | 'enter' | 'arraybuffer', once
//   liveContexts()                  {contexts, v8Contexts} of this process: its context
//                                   objects, and its V8 contexts V8 has not collected yet
//   browserIds(), contextsOf(frameId), parentPid, dispose()
//   Renderer.liveNativeData()       {functions, objects, values, stringUnits, contexts,
//                                   v8Contexts}: native data of functions and objects (with
//                                   accessors or interceptors) that V8 has not collected
//                                   yet, CefV8Value objects, the UTF-16 units that live
//                                   string values hold, context objects, and V8 contexts
//                                   that V8 has not collected yet, in every renderer
// Every call is a task of its own: the pending promise reactions of the process run at its
// end, unless it was made from inside page code (then they run when that code's task ends).
#include <node.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "addon/js_values.h"
#include "addon/renderer_process.h"
#include "runtime/process_message.h"

namespace cef_standin {
namespace {

using v8::FunctionCallbackInfo;
using v8::Local;
using v8::Value;

std::set<RendererProcess*>& Processes() {
  static auto* processes = new std::set<RendererProcess*>();
  return *processes;
}

void Throw(v8::Isolate* isolate, const char* message) {
  isolate->ThrowException(v8::Exception::TypeError(JsString(isolate, message)));
}

RendererProcess* Self(const FunctionCallbackInfo<Value>& info) {
  Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 1) return nullptr;
  auto* process = static_cast<RendererProcess*>(holder->GetAlignedPointerFromInternalField(0));
  if (!process || !process->alive()) {
    Throw(info.GetIsolate(), "Renderer is disposed");
    return nullptr;
  }
  return process;
}

bool IntArg(const FunctionCallbackInfo<Value>& info, int index, int* out) {
  if (info.Length() <= index || !info[index]->IsInt32()) {
    Throw(info.GetIsolate(), "expected an integer id");
    return false;
  }
  *out = info[index].As<v8::Int32>()->Value();
  return true;
}

Local<Value> Get(const FunctionCallbackInfo<Value>& info, Local<v8::Object> object,
                 const char* key) {
  Local<Value> value;
  if (!object->Get(info.GetIsolate()->GetCurrentContext(), JsString(info.GetIsolate(), key))
           .ToLocal(&value)) {
    return v8::Undefined(info.GetIsolate());
  }
  return value;
}

void Set(v8::Isolate* isolate, Local<v8::Object> object, const char* key, Local<Value> value) {
  object->Set(isolate->GetCurrentContext(), JsString(isolate, key), value).Check();
}

Local<v8::Array> IntArray(v8::Isolate* isolate, const std::vector<int>& ids) {
  Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(ids.size()));
  for (size_t i = 0; i < ids.size(); ++i) {
    array->Set(isolate->GetCurrentContext(), static_cast<uint32_t>(i),
               v8::Integer::New(isolate, ids[i]))
        .Check();
  }
  return array;
}

void New(const FunctionCallbackInfo<Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (!info.IsConstructCall()) {
    Throw(isolate, "Renderer must be called with new");
    return;
  }
  auto* process = new RendererProcess();
  Processes().insert(process);
  if (info.Length() > 0 && info[0]->IsObject()) {
    Local<Value> temp_dir = Get(info, info[0].As<v8::Object>(), "tempDir");
    if (temp_dir->IsString()) {
      process->state().has_temp_dir = true;
      process->state().temp_dir = Utf8(isolate, temp_dir);
    }
  }
  info.This()->SetAlignedPointerInInternalField(0, process);
}

Local<v8::Array> SchemesToJs(v8::Isolate* isolate, const std::vector<SchemeRecord>& schemes) {
  Local<v8::Array> result = v8::Array::New(isolate, static_cast<int>(schemes.size()));
  for (size_t i = 0; i < schemes.size(); ++i) {
    Local<v8::Object> entry = v8::Object::New(isolate);
    Set(isolate, entry, "name", JsString(isolate, schemes[i].name));
    Set(isolate, entry, "options", v8::Integer::New(isolate, schemes[i].options));
    result->Set(isolate->GetCurrentContext(), static_cast<uint32_t>(i), entry).Check();
  }
  return result;
}

void RegisterSchemes(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  if (!process) return;
  process->state().schemes.clear();
  process->ExecuteProcess({"morv_child", "--type=renderer"});
  info.GetReturnValue().Set(SchemesToJs(info.GetIsolate(), process->state().schemes));
}

void ExecuteProcess(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  if (!process) return;
  v8::Isolate* isolate = info.GetIsolate();
  std::vector<std::string> args;
  if (info.Length() > 0 && info[0]->IsArray()) {
    Local<v8::Array> array = info[0].As<v8::Array>();
    for (uint32_t i = 0; i < array->Length(); ++i) {
      Local<Value> arg;
      if (array->Get(isolate->GetCurrentContext(), i).ToLocal(&arg)) {
        args.push_back(Utf8(isolate, arg));
      }
    }
  }
  process->state().schemes.clear();
  info.GetReturnValue().Set(process->ExecuteProcess(args));
}

void Schemes(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  if (!process) return;
  info.GetReturnValue().Set(SchemesToJs(info.GetIsolate(), process->state().schemes));
}

void CreateBrowser(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  if (!process) return;
  CefRefPtr<CefDictionaryValue> extra_info;
  if (info.Length() > 0 && info[0]->IsObject()) {
    extra_info = DictionaryFromJs(info.GetIsolate()->GetCurrentContext(), info[0].As<v8::Object>());
  }
  info.GetReturnValue().Set(process->CreateBrowser(extra_info));
}

void CreateFrame(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int browser_id;
  if (!process || !IntArg(info, 0, &browser_id)) return;
  bool is_main = false;
  std::string url;
  if (info.Length() > 1 && info[1]->IsObject()) {
    is_main = Get(info, info[1].As<v8::Object>(), "main")->IsTrue();
    Local<Value> url_value = Get(info, info[1].As<v8::Object>(), "url");
    if (url_value->IsString()) url = Utf8(info.GetIsolate(), url_value);
  }
  std::string error;
  const int id = process->CreateFrame(browser_id, is_main, url, &error);
  if (id == 0) {
    Throw(info.GetIsolate(), error.c_str());
    return;
  }
  info.GetReturnValue().Set(id);
}

void SetUrl(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int frame_id;
  if (!process || !IntArg(info, 0, &frame_id)) return;
  const std::string url = info.Length() > 1 ? Utf8(info.GetIsolate(), info[1]) : std::string();
  std::string error;
  if (!process->SetUrl(frame_id, url, &error)) Throw(info.GetIsolate(), error.c_str());
}

void CloseBrowser(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int browser_id;
  if (!process || !IntArg(info, 0, &browser_id)) return;
  std::string error;
  if (!process->CloseBrowser(browser_id, &error)) Throw(info.GetIsolate(), error.c_str());
}

void NavigateInitialDocument(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int frame_id;
  if (!process || !IntArg(info, 0, &frame_id)) return;
  const std::string url = info.Length() > 1 ? Utf8(info.GetIsolate(), info[1]) : std::string();
  std::string error;
  if (!process->NavigateInitialDocument(frame_id, url, &error)) {
    Throw(info.GetIsolate(), error.c_str());
  }
}

void CreateContext(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int frame_id;
  if (!process || !IntArg(info, 0, &frame_id)) return;
  int world = 0;
  if (info.Length() > 1 && info[1]->IsObject()) {
    Local<Value> value = Get(info, info[1].As<v8::Object>(), "world");
    if (!value->IsUndefined()) {
      if (!value->IsInt32() || value.As<v8::Int32>()->Value() < 0) {
        Throw(info.GetIsolate(), "world must be a number from 0");
        return;
      }
      world = value.As<v8::Int32>()->Value();
    }
  }
  std::string error;
  const int id = process->CreateContext(frame_id, world, &error);
  if (id == 0) {
    Throw(info.GetIsolate(), error.c_str());
    return;
  }
  info.GetReturnValue().Set(id);
}

void NavigateMainFrame(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int frame_id;
  if (!process || !IntArg(info, 0, &frame_id)) return;
  const std::string url = info.Length() > 1 ? Utf8(info.GetIsolate(), info[1]) : std::string();
  std::string error;
  const int id = process->NavigateMainFrame(frame_id, url, &error);
  if (id == 0) {
    Throw(info.GetIsolate(), error.c_str());
    return;
  }
  info.GetReturnValue().Set(id);
}

void RestoreFrame(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int frame_id;
  if (!process || !IntArg(info, 0, &frame_id)) return;
  std::string error;
  if (!process->RestoreFrame(frame_id, &error)) Throw(info.GetIsolate(), error.c_str());
}

void EvictFrame(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int frame_id;
  if (!process || !IntArg(info, 0, &frame_id)) return;
  std::string error;
  if (!process->EvictFrame(frame_id, &error)) Throw(info.GetIsolate(), error.c_str());
}

void FrameState(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int frame_id;
  if (!process || !IntArg(info, 0, &frame_id)) return;
  const std::string state = process->FrameState(frame_id);
  if (state.empty()) {
    Throw(info.GetIsolate(), "unknown frame id");
    return;
  }
  info.GetReturnValue().Set(JsString(info.GetIsolate(), state));
}

void LiveNativeData(const FunctionCallbackInfo<Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  const v8rt::LiveData live = v8rt::CountLiveData();
  Local<v8::Object> result = v8::Object::New(isolate);
  Set(isolate, result, "functions", v8::Number::New(isolate, static_cast<double>(live.functions)));
  Set(isolate, result, "objects", v8::Number::New(isolate, static_cast<double>(live.objects)));
  Set(isolate, result, "values", v8::Number::New(isolate, static_cast<double>(live.values)));
  Set(isolate, result, "stringUnits",
      v8::Number::New(isolate, static_cast<double>(live.string_units)));
  Set(isolate, result, "contexts", v8::Number::New(isolate, static_cast<double>(live.contexts)));
  Set(isolate, result, "v8Contexts",
      v8::Number::New(isolate, static_cast<double>(live.v8_contexts)));
  info.GetReturnValue().Set(result);
}

void LiveContexts(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  if (!process) return;
  v8::Isolate* isolate = info.GetIsolate();
  const v8rt::LiveContextCount live = v8rt::CountLiveContexts(&process->state());
  Local<v8::Object> result = v8::Object::New(isolate);
  Set(isolate, result, "contexts", v8::Number::New(isolate, static_cast<double>(live.contexts)));
  Set(isolate, result, "v8Contexts",
      v8::Number::New(isolate, static_cast<double>(live.v8_contexts)));
  info.GetReturnValue().Set(result);
}

void ReleaseContext(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int context_id;
  if (!process || !IntArg(info, 0, &context_id)) return;
  std::string error;
  if (!process->ReleaseContext(context_id, &error)) Throw(info.GetIsolate(), error.c_str());
}

void InvalidateContext(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int context_id;
  if (!process || !IntArg(info, 0, &context_id)) return;
  if (!process->InvalidateContext(context_id)) Throw(info.GetIsolate(), "unknown context id");
}

void ContextValid(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int context_id;
  if (!process || !IntArg(info, 0, &context_id)) return;
  CefRefPtr<v8rt::ContextImpl> context = process->FindContext(context_id);
  info.GetReturnValue().Set(context && context->IsValid());
}

void Eval(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int context_id;
  if (!process || !IntArg(info, 0, &context_id)) return;
  v8::Isolate* isolate = info.GetIsolate();
  std::string error;
  if (!process->MayRunScript(context_id, &error)) {
    Throw(isolate, error.c_str());
    return;
  }
  CefRefPtr<v8rt::ContextImpl> context = process->FindContext(context_id);
  const CefString source = info.Length() > 1 && info[1]->IsString()
                               ? v8rt::FromV8String(info[1])
                               : CefString();
  ScopedCurrentProcess current(&process->state());
  CefRefPtr<CefV8Value> retval;
  CefRefPtr<CefV8Exception> exception;
  const bool evaluated = context->Eval(source, "eval", 1, retval, exception);
  process->EndTask();
  if (!evaluated) {
    const CefString message = exception ? exception->GetMessage() : CefString("eval failed");
    isolate->ThrowException(v8::Exception::Error(v8rt::ToV8String(message)));
    return;
  }
  info.GetReturnValue().Set(CopyOut(isolate, isolate->GetCurrentContext(), retval));
}

void Deliver(const FunctionCallbackInfo<Value>& info, int frame_id,
             CefRefPtr<CefProcessMessage> message) {
  RendererProcess* process = Self(info);
  if (!process) return;
  bool known_frame = false;
  const bool handled = process->DeliverMessage(frame_id, message, &known_frame);
  if (!known_frame) {
    Throw(info.GetIsolate(), "unknown or detached frame id");
    return;
  }
  info.GetReturnValue().Set(handled);
}

void Message(const FunctionCallbackInfo<Value>& info) {
  int frame_id;
  if (!Self(info) || !IntArg(info, 0, &frame_id)) return;
  v8::Isolate* isolate = info.GetIsolate();
  const std::string name = info.Length() > 1 ? Utf8(isolate, info[1]) : std::string();
  CefRefPtr<CefListValue> args =
      info.Length() > 2 && info[2]->IsArray()
          ? ListFromJs(isolate->GetCurrentContext(), info[2].As<v8::Array>())
          : CefListValue::Create();
  Deliver(info, frame_id, MakeReceivedListMessage(name, args));
}

void Zel(const FunctionCallbackInfo<Value>& info) {
  int frame_id;
  if (!Self(info) || !IntArg(info, 0, &frame_id)) return;
  if (info.Length() > 1 && info[1]->IsArrayBufferView()) {
    Local<v8::ArrayBufferView> view = info[1].As<v8::ArrayBufferView>();
    std::vector<unsigned char> bytes(view->ByteLength());
    view->CopyContents(bytes.data(), bytes.size());
    Deliver(info, frame_id, MakeReceivedSharedMemoryMessage("ZEL", bytes));
  } else {
    Deliver(info, frame_id, MakeReceivedListMessage("ZEL", CefListValue::Create()));
  }
}

void PrepareZel(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  if (!process) return;
  if (info.Length() < 1 || !info[0]->IsArrayBufferView()) {
    Throw(info.GetIsolate(), "prepareZel expects bytes");
    return;
  }
  Local<v8::ArrayBufferView> view = info[0].As<v8::ArrayBufferView>();
  std::vector<unsigned char> bytes(view->ByteLength());
  view->CopyContents(bytes.data(), bytes.size());
  info.GetReturnValue().Set(process->PrepareRegion(MakeRegion(bytes)));
}

void ZelPrepared(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int frame_id;
  int region_id;
  if (!process || !IntArg(info, 0, &frame_id) || !IntArg(info, 1, &region_id)) return;
  CefRefPtr<CefSharedMemoryRegion> region = process->PreparedRegion(region_id);
  if (!region) {
    Throw(info.GetIsolate(), "unknown region id");
    return;
  }
  Deliver(info, frame_id, MakeReceivedRegionMessage("ZEL", region));
}

void Expose(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int context_id;
  if (!process || !IntArg(info, 0, &context_id)) return;
  v8::Isolate* isolate = info.GetIsolate();
  CefRefPtr<v8rt::ContextImpl> context = process->FindContext(context_id);
  if (!context || !context->IsValid() || info.Length() < 3 || !info[1]->IsString() ||
      !info[2]->IsFunction()) {
    Throw(isolate, "expose expects a valid context id, a name and a function");
    return;
  }
  v8::Local<v8::Context> page = context->Local();
  page->Global()->Set(page, info[1], info[2]).Check();
}

// Hands the messages sent since the last call to JavaScript, one object each as
// `describe` fills it, and forgets them.
template <typename Describe>
void ReturnSent(const FunctionCallbackInfo<Value>& info, Describe describe) {
  RendererProcess* process = Self(info);
  if (!process) return;
  v8::Isolate* isolate = info.GetIsolate();
  std::vector<SentMessage> sent;
  sent.swap(process->state().sent);
  Local<v8::Array> result = v8::Array::New(isolate, static_cast<int>(sent.size()));
  for (size_t i = 0; i < sent.size(); ++i) {
    Local<v8::Object> entry = v8::Object::New(isolate);
    Set(isolate, entry, "name", v8rt::ToV8String(sent[i].message->GetName()));
    describe(isolate, entry, sent[i]);
    result->Set(isolate->GetCurrentContext(), static_cast<uint32_t>(i), entry).Check();
  }
  info.GetReturnValue().Set(result);
}

void SentSizes(const FunctionCallbackInfo<Value>& info) {
  ReturnSent(info, [](v8::Isolate* isolate, Local<v8::Object> entry, const SentMessage& sent) {
    CefRefPtr<CefSharedMemoryRegion> region = sent.message->GetSharedMemoryRegion();
    Set(isolate, entry, "size",
        v8::Number::New(isolate, region ? static_cast<double>(region->Size()) : 0));
  });
}

void TakeLog(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  if (!process) return;
  v8::Isolate* isolate = info.GetIsolate();
  std::vector<std::string> log;
  log.swap(process->state().log);
  Local<v8::Array> result = v8::Array::New(isolate, static_cast<int>(log.size()));
  for (size_t i = 0; i < log.size(); ++i) {
    result->Set(isolate->GetCurrentContext(), static_cast<uint32_t>(i), JsString(isolate, log[i]))
        .Check();
  }
  info.GetReturnValue().Set(result);
}

void TakeSent(const FunctionCallbackInfo<Value>& info) {
  ReturnSent(info, [](v8::Isolate* isolate, Local<v8::Object> entry, const SentMessage& sent) {
    Set(isolate, entry, "frameId", v8::Integer::New(isolate, std::stoi(sent.frame_id)));
    if (sent.message->GetSharedMemoryRegion()) {
      Set(isolate, entry, "bytes", JsBytes(isolate, RegionBytes(sent.message)));
    } else {
      Set(isolate, entry, "args", ListToJs(isolate, sent.message->GetArgumentList()));
    }
  });
}

// Still readable after dispose(): the end of a process is when its routers go.
void RouterLog(const FunctionCallbackInfo<Value>& info) {
  Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 1) return;
  auto* process = static_cast<RendererProcess*>(holder->GetAlignedPointerFromInternalField(0));
  if (!process) return;
  v8::Isolate* isolate = info.GetIsolate();
  const auto& log = process->state().router_log;
  Local<v8::Array> result = v8::Array::New(isolate, static_cast<int>(log.size()));
  for (size_t i = 0; i < log.size(); ++i) {
    Local<v8::Object> entry = v8::Object::New(isolate);
    Set(isolate, entry, "router", JsString(isolate, log[i].query_function));
    Set(isolate, entry, "event", JsString(isolate, log[i].event));
    if (log[i].event == "message") {
      Set(isolate, entry, "name", JsString(isolate, log[i].message_name));
      Set(isolate, entry, "claimed", v8::Boolean::New(isolate, log[i].claimed));
    } else {
      Set(isolate, entry, "contextId", v8::Integer::New(isolate, log[i].context_id));
    }
    if (!log[i].frame_id.empty()) {
      Set(isolate, entry, "frameId", v8::Integer::New(isolate, std::stoi(log[i].frame_id)));
    }
    result->Set(isolate->GetCurrentContext(), static_cast<uint32_t>(i), entry).Check();
  }
  info.GetReturnValue().Set(result);
}

void FailNext(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  if (!process) return;
  const std::string what = info.Length() > 0 ? Utf8(info.GetIsolate(), info[0]) : std::string();
  if (what == "promise") {
    process->state().ArmFault(Fault::kPromise);
  } else if (what == "shm") {
    process->state().ArmFault(Fault::kSharedMemory);
  } else if (what == "enter") {
    process->state().ArmFault(Fault::kEnter);
  } else if (what == "arraybuffer") {
    process->state().ArmFault(Fault::kArrayBuffer);
  } else {
    Throw(info.GetIsolate(), "failNext expects 'promise', 'shm', 'enter' or 'arraybuffer'");
  }
}

void BrowserIds(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  if (!process) return;
  info.GetReturnValue().Set(IntArray(info.GetIsolate(), process->BrowserIds()));
}

void ContextsOf(const FunctionCallbackInfo<Value>& info) {
  RendererProcess* process = Self(info);
  int frame_id;
  if (!process || !IntArg(info, 0, &frame_id)) return;
  info.GetReturnValue().Set(IntArray(info.GetIsolate(), process->ContextsOf(frame_id)));
}

void Dispose(const FunctionCallbackInfo<Value>& info) {
  Local<v8::Object> holder = info.Holder();
  auto* process = static_cast<RendererProcess*>(holder->GetAlignedPointerFromInternalField(0));
  if (process) process->Dispose();
}

// Before Node disposes of its isolate: end every simulated process, then drop every
// handle the runtime still holds.
void CleanUp(void*) {
  for (RendererProcess* process : Processes()) delete process;
  Processes().clear();
  v8rt::ShutDownEngine();
}

void AddMethod(v8::Isolate* isolate, Local<v8::FunctionTemplate> templ, const char* name,
               v8::FunctionCallback callback) {
  templ->PrototypeTemplate()->Set(JsString(isolate, name),
                                  v8::FunctionTemplate::New(isolate, callback));
}

bool g_cleanup_registered = false;

}  // namespace
}  // namespace cef_standin

NODE_MODULE_INIT(/* exports, module, context */) {
  using namespace cef_standin;
  static_cast<void>(module);  // clang warns about the macro's unused parameter
  v8::Isolate* isolate = context->GetIsolate();
  Local<v8::FunctionTemplate> templ = v8::FunctionTemplate::New(isolate, New);
  templ->SetClassName(JsString(isolate, "Renderer"));
  templ->InstanceTemplate()->SetInternalFieldCount(1);
  AddMethod(isolate, templ, "registerSchemes", RegisterSchemes);
  AddMethod(isolate, templ, "executeProcess", ExecuteProcess);
  AddMethod(isolate, templ, "schemes", Schemes);
  AddMethod(isolate, templ, "createBrowser", CreateBrowser);
  AddMethod(isolate, templ, "closeBrowser", CloseBrowser);
  AddMethod(isolate, templ, "createFrame", CreateFrame);
  AddMethod(isolate, templ, "setUrl", SetUrl);
  AddMethod(isolate, templ, "createContext", CreateContext);
  AddMethod(isolate, templ, "releaseContext", ReleaseContext);
  AddMethod(isolate, templ, "invalidateContext", InvalidateContext);
  AddMethod(isolate, templ, "contextValid", ContextValid);
  AddMethod(isolate, templ, "navigateMainFrame", NavigateMainFrame);
  AddMethod(isolate, templ, "restoreFrame", RestoreFrame);
  AddMethod(isolate, templ, "evictFrame", EvictFrame);
  AddMethod(isolate, templ, "navigateInitialDocument", NavigateInitialDocument);
  AddMethod(isolate, templ, "frameState", FrameState);
  AddMethod(isolate, templ, "eval", Eval);
  AddMethod(isolate, templ, "message", Message);
  AddMethod(isolate, templ, "zel", Zel);
  AddMethod(isolate, templ, "takeSent", TakeSent);
  AddMethod(isolate, templ, "sentSizes", SentSizes);
  AddMethod(isolate, templ, "takeLog", TakeLog);
  AddMethod(isolate, templ, "prepareZel", PrepareZel);
  AddMethod(isolate, templ, "zelPrepared", ZelPrepared);
  AddMethod(isolate, templ, "expose", Expose);
  AddMethod(isolate, templ, "routerLog", RouterLog);
  AddMethod(isolate, templ, "failNext", FailNext);
  AddMethod(isolate, templ, "browserIds", BrowserIds);
  AddMethod(isolate, templ, "liveContexts", LiveContexts);
  AddMethod(isolate, templ, "contextsOf", ContextsOf);
  AddMethod(isolate, templ, "dispose", Dispose);
  templ->Set(JsString(isolate, "liveNativeData"), v8::FunctionTemplate::New(isolate, LiveNativeData));
  templ->PrototypeTemplate()->Set(JsString(isolate, "parentPid"),
                                  v8::Integer::NewFromUnsigned(isolate, static_cast<uint32_t>(getppid())));
  exports->Set(context, JsString(isolate, "Renderer"), templ->GetFunction(context).ToLocalChecked())
      .Check();
  if (!g_cleanup_registered) {
    g_cleanup_registered = true;
    node::AddEnvironmentCleanupHook(isolate, CleanUp, nullptr);
  }
}
