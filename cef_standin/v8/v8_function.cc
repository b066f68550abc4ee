// Functions with native handlers, objects with native accessors and interceptors, and
// stack traces.
#include <utility>

#include "v8/v8_internal.h"

namespace cef_standin {
namespace v8rt {
namespace {

// Live FunctionData and ObjectData instances. Their constructors add one and their destructors
// take one away; CountLiveData reads the totals.
size_t g_live_functions = 0;
size_t g_live_objects = 0;

// The key of the private property that holds a function's or an object's native data:
// page script cannot reach it, and the data is found from the V8 object alone.
v8::Local<v8::Private> DataKey(const char* name) {
  v8::Isolate* isolate = Isolate();
  // ForApi gives the same private symbol for the same name on the isolate. So a later lookup with
  // a key finds the property that an earlier call set with that key.
  return v8::Private::ForApi(isolate, v8::String::NewFromUtf8(isolate, name).ToLocalChecked());
}

constexpr char kFunctionDataKey[] = "cef_standin::FunctionData";
constexpr char kObjectDataKey[] = "cef_standin::ObjectData";

// Returns nullptr for an empty handle, a non-object, or an object whose private property is
// missing or is not an External. The key decides the type: kFunctionDataKey goes with FunctionData
// and kObjectDataKey with ObjectData.
template <typename Data>
Data* DataOf(v8::Local<v8::Context> context, v8::Local<v8::Value> value, const char* key) {
  if (value.IsEmpty() || !value->IsObject()) return nullptr;
  v8::Local<v8::Value> data;
  if (!value.As<v8::Object>()->GetPrivate(context, DataKey(key)).ToLocal(&data) ||
      !data->IsExternal()) {
    return nullptr;
  }
  return static_cast<Data*>(data.As<v8::External>()->Value());
}

// The native side of a function made by CreateFunction, as CEF keeps it: the handler
// stays with the function until V8 collects the function, whatever became of the context
// it was made in, so a page that kept the function still reaches the handler.
class FunctionData : public HandleOwner {
 public:
  FunctionData(CefString name, CefRefPtr<CefV8Handler> handler, ProcessState* process)
      : name_(std::move(name)), handler_(std::move(handler)), process_(process) {
    ++g_live_functions;
  }
  ~FunctionData() override { --g_live_functions; }

  // The Global holds the function weakly, so it does not keep the function alive. When V8 collects
  // the function it calls OnCollected with this pointer.
  void Watch(v8::Local<v8::Function> function) {
    function_.Reset(Isolate(), function);
    function_.SetWeak(this, OnCollected, v8::WeakCallbackType::kParameter);
  }
  const CefString& name() const { return name_; }
  CefRefPtr<CefV8Handler> handler() const { return handler_; }
  ProcessState* process() const { return process_; }

  // The engine goes before V8 collected the function: the data goes with it.
  void ResetHandles() override {
    handler_ = nullptr;
    function_.Reset();
    // A collected one is deleted by its second pass, which may still come.
    if (!collected_) delete this;
  }

 private:
  // First pass: only the handle may be touched. The handler is released in the second
  // pass, where V8 may be used again (its release can drop values and contexts).
  static void OnCollected(const v8::WeakCallbackInfo<FunctionData>& info) {
    FunctionData* data = info.GetParameter();
    data->function_.Reset();
    data->collected_ = true;
    info.SetSecondPassCallback([](const v8::WeakCallbackInfo<FunctionData>& second) {
      delete second.GetParameter();
    });
  }

  CefString name_;
  CefRefPtr<CefV8Handler> handler_;
  ProcessState* process_;
  v8::Global<v8::Function> function_;
  // Decides which path deletes the data. Once the first weak pass sets it, only the second pass
  // deletes, and ResetHandles leaves the object to it.
  bool collected_ = false;
};

// The callbacks below return right after this call, so script sees the Error when the native call
// ends.
void ThrowError(const CefString& message) {
  Isolate()->ThrowException(v8::Exception::Error(ToV8String(message)));
}

void CallHandler(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // CreateFunction passed this External to Function::New, so the call data is that function's
  // FunctionData.
  auto* data = static_cast<FunctionData*>(info.Data().As<v8::External>()->Value());
  // Held for the call: the handler may drop the last other reference to itself.
  CefRefPtr<CefV8Handler> handler = data->handler();
  // If ResetHandles released the handler, or the process has ended, the call does nothing and
  // script gets undefined.
  if (!handler || (data->process() && data->process()->ended)) return;
  const CefString name = data->name();
  ScopedCurrentProcess current(data->process());
  // V8 runs a native function in the context it was made in; the runtime's context
  // object for it may be invalid (released) or gone by now.
  v8::Isolate* isolate = info.GetIsolate();
  // Find gives nullptr for a V8 context that is not the runtime's. Wrap then has no fallback
  // context for objects whose creation context is not the runtime's.
  CefRefPtr<ContextImpl> context = ContextImpl::Find(isolate->GetCurrentContext());
  CefV8ValueList arguments;
  // Arguments keep their script order, so arguments[0] is the first one passed. A call with no
  // arguments gives an empty list.
  for (int i = 0; i < info.Length(); ++i) arguments.push_back(Wrap(info[i], context.get()));
  CefRefPtr<CefV8Value> object = Wrap(info.This(), context.get());
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  const bool handled = handler->Execute(name, object, arguments, retval, exception);
  // An exception text wins over a return value: any retval the handler also set is dropped and
  // script gets an Error.
  if (!exception.empty()) {
    ThrowError(exception);
    return;
  }
  // If the handler returns false or leaves retval null or invalid, the script result stays
  // undefined.
  if (handled && retval && retval->IsValid()) info.GetReturnValue().Set(Unwrap(retval));
}

template <typename Info>
ObjectData* DataOfInfo(const Info& info) {
  // The handler data is the ObjectData's External. CreateObject passes it to SetHandler, and
  // ValueImpl::SetValue passes it to SetAccessor.
  return static_cast<ObjectData*>(info.Data().template As<v8::External>()->Value());
}

template <typename Key, typename Info>
void InterceptGet(Key key, const Info& info) {
  ObjectData* data = DataOfInfo(info);
  CefRefPtr<CefV8Interceptor> interceptor = data->interceptor();
  // After Detach the interceptor is null. The return value is then left unset, so V8 does its
  // usual property lookup and the object acts as a plain one.
  if (!interceptor) return;
  CefRefPtr<ContextImpl> context = data->context();
  ScopedCurrentProcess current(context->process());
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  interceptor->Get(key, Wrap(info.This(), context.get()), retval, exception);
  if (!exception.empty()) {
    ThrowError(exception);
  } else if (retval && retval->IsValid()) {
    info.GetReturnValue().Set(Unwrap(retval));
  }
}

template <typename Key, typename Info>
void InterceptSet(Key key, v8::Local<v8::Value> value, const Info& info) {
  ObjectData* data = DataOfInfo(info);
  CefRefPtr<CefV8Interceptor> interceptor = data->interceptor();
  if (!interceptor) return;
  CefRefPtr<ContextImpl> context = data->context();
  ScopedCurrentProcess current(context->process());
  CefString exception;
  const bool handled = interceptor->Set(key, Wrap(info.This(), context.get()),
                                        Wrap(value, context.get()), exception);
  if (!exception.empty()) {
    ThrowError(exception);
  } else if (handled) {
    info.GetReturnValue().Set(value);  // intercepted: the property is not created
  }
}

void NamedGet(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  // Symbol keys are left to V8. CreateObject's kOnlyInterceptStrings flag already keeps them away;
  // this check stops them here as well.
  if (!name->IsString()) return;
  InterceptGet(FromV8String(name), info);
}

void NamedSet(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
              const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (!name->IsString()) return;
  InterceptSet(FromV8String(name), value, info);
}

void IndexedGet(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  InterceptGet(static_cast<int>(index), info);
}

void IndexedSet(uint32_t index, v8::Local<v8::Value> value,
                const v8::PropertyCallbackInfo<v8::Value>& info) {
  InterceptSet(static_cast<int>(index), value, info);
}

// Serves properties declared by ValueImpl::SetValue(key, attribute). Once the context is released
// the accessor is null and the read gives undefined.
void AccessorGet(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  ObjectData* data = DataOfInfo(info);
  CefRefPtr<CefV8Accessor> accessor = data->accessor();
  if (!accessor) return;
  CefRefPtr<ContextImpl> context = data->context();
  ScopedCurrentProcess current(context->process());
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  accessor->Get(FromV8String(name), Wrap(info.This(), context.get()), retval, exception);
  if (!exception.empty()) {
    ThrowError(exception);
  } else if (retval && retval->IsValid()) {
    info.GetReturnValue().Set(Unwrap(retval));
  }
}

// A setter has no result for script; the accessor can only report an exception.
void AccessorSet(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                 const v8::PropertyCallbackInfo<void>& info) {
  ObjectData* data = DataOfInfo(info);
  CefRefPtr<CefV8Accessor> accessor = data->accessor();
  if (!accessor) return;
  CefRefPtr<ContextImpl> context = data->context();
  ScopedCurrentProcess current(context->process());
  CefString exception;
  accessor->Set(FromV8String(name), Wrap(info.This(), context.get()),
                Wrap(value, context.get()), exception);
  if (!exception.empty()) ThrowError(exception);
}

// Holds copies of one V8 frame's fields and no V8 handle, so IsValid is always true.
class StackFrameImpl : public CefV8StackFrame {
 public:
  CefString script_name;
  CefString function_name;
  int line_number = 0;
  int column = 0;

  bool IsValid() override { return true; }
  CefString GetScriptName() override { return script_name; }
  CefString GetFunctionName() override { return function_name; }
  int GetLineNumber() override { return line_number; }
  int GetColumn() override { return column; }

 private:
  IMPLEMENT_REFCOUNTING(StackFrameImpl);
};

class StackTraceImpl : public CefV8StackTrace {
 public:
  // Frames in the order V8 reports them, where index 0 is the innermost call.
  std::vector<CefRefPtr<CefV8StackFrame>> frames;

  bool IsValid() override { return true; }
  int GetFrameCount() override { return static_cast<int>(frames.size()); }
  CefRefPtr<CefV8StackFrame> GetFrame(int index) override {
    // An index out of range, such as -1 or the frame count, gives nullptr.
    return index >= 0 && index < GetFrameCount() ? frames[static_cast<size_t>(index)] : nullptr;
  }

 private:
  IMPLEMENT_REFCOUNTING(StackTraceImpl);
};

}  // namespace

// Registers with the context so that the context can reach the data on release. The context is
// dereferenced here, so it must not be null.
ObjectData::ObjectData(ContextImpl* context, CefRefPtr<CefV8Accessor> accessor,
                       CefRefPtr<CefV8Interceptor> interceptor)
    : context_(context), accessor_(std::move(accessor)), interceptor_(std::move(interceptor)) {
  ++g_live_objects;
  context_->AddObject(this);
}

ObjectData::~ObjectData() {
  // context_ is null after Detach or after collection, and then the destructor only lowers the
  // count.
  if (context_) context_->RemoveObject(this);
  --g_live_objects;
}

ObjectData* ObjectData::New(ContextImpl* context, CefRefPtr<CefV8Accessor> accessor,
                            CefRefPtr<CefV8Interceptor> interceptor) {
  return new ObjectData(context, std::move(accessor), std::move(interceptor));
}

// Stores this pointer in the object's private property, so Of and DataOf can find it from the
// object alone. Returns false when there is no context or V8 refuses the property; CreateObject
// then calls Discard.
bool ObjectData::Watch(v8::Local<v8::Object> object) {
  v8::Isolate* isolate = Isolate();
  if (!context_ || !object
                        ->SetPrivate(context_->Local(), DataKey(kObjectDataKey),
                                     v8::External::New(isolate, this))
                        .FromMaybe(false)) {
    return false;
  }
  object_.Reset(isolate, object);
  object_.SetWeak(this, OnCollected, v8::WeakCallbackType::kParameter);
  return true;
}

// Only for data that was never watched: no weak callback points at it, so a direct delete is
// enough. The destructor also removes it from the context's set.
void ObjectData::Discard() { delete this; }

ObjectData* ObjectData::Of(v8::Local<v8::Context> context, v8::Local<v8::Value> object) {
  return DataOf<ObjectData>(context, object, kObjectDataKey);
}

void ObjectData::Detach() {
  context_ = nullptr;
  accessor_ = nullptr;
  interceptor_ = nullptr;
}

// Runs when the engine shuts down. Leaving the context's set first means the set never keeps a
// pointer to freed data. Data that was already collected is left for its pending second pass to
// delete.
void ObjectData::ResetHandles() {
  if (context_) context_->RemoveObject(this);
  Detach();
  object_.Reset();
  if (!collected_) delete this;
}

// A collected object leaves its context at once, so the context never holds a pointer
// to freed data; the accessor and interceptor are released in the second pass.
void ObjectData::OnCollected(const v8::WeakCallbackInfo<ObjectData>& info) {
  ObjectData* data = info.GetParameter();
  data->object_.Reset();
  data->collected_ = true;
  if (data->context_) data->context_->RemoveObject(data);
  data->context_ = nullptr;
  // By the second pass context_ is already null, so the destructor does not touch a context that
  // may be gone.
  info.SetSecondPassCallback([](const v8::WeakCallbackInfo<ObjectData>& second) {
    delete second.GetParameter();
  });
}

LiveData CountLiveData() {
  return LiveData{g_live_functions, g_live_objects,     LiveValues(),
                  LiveStringUnits(),  LiveContexts(),     LiveV8Contexts()};
}

// A value not made by CreateFunction, such as a script function, has no function key and gives
// nullptr.
CefRefPtr<CefV8Handler> HandlerOfFunction(v8::Local<v8::Context> context,
                                          v8::Local<v8::Value> function) {
  FunctionData* data = DataOf<FunctionData>(context, function, kFunctionDataKey);
  return data ? data->handler() : nullptr;
}

// Declares an accessor property served by the object's CefV8Accessor.
bool ValueImpl::SetValue(const CefString& key, PropertyAttribute attribute) {
  // Needs an object value bound to a context, and a runtime context that is current. Otherwise it
  // returns false and declares nothing.
  if (!IsObject() || !context_ || !ContextImpl::Current()) return false;
  v8::Isolate* isolate = Isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = context_->Local();
  ObjectData* data = ObjectData::Of(context, Local());
  // Only objects made by CreateObject with an accessor have data whose accessor is not null. Plain
  // objects, interceptor-only objects and objects whose context was released give false.
  if (!data || !data->accessor()) return false;
  v8::Context::Scope context_scope(context);
  // The ObjectData goes in again as the accessor data, so AccessorGet and AccessorSet find it
  // through DataOfInfo. A failed SetAccessor gives false.
  return Local()
      .As<v8::Object>()
      ->SetAccessor(context, ToV8String(key), AccessorGet, AccessorSet,
                    v8::External::New(isolate, data), v8::DEFAULT,
                    static_cast<v8::PropertyAttribute>(attribute))
      .FromMaybe(false);
}

}  // namespace v8rt
}  // namespace cef_standin

using cef_standin::v8rt::ContextImpl;
using cef_standin::v8rt::FunctionData;
using cef_standin::v8rt::ObjectData;
using cef_standin::v8rt::ValueImpl;

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name,
                                                 CefRefPtr<CefV8Handler> handler) {
  ContextImpl* context = ContextImpl::Current();
  // Without a current runtime context or a handler there is nothing to bind, so the result is
  // nullptr.
  if (!context || !handler) return nullptr;
  v8::Isolate* isolate = cef_standin::v8rt::Isolate();
  v8::HandleScope scope(isolate);
  // Made before the function because its pointer is the call data that V8 gives to CallHandler.
  auto* data = new FunctionData(name, handler, context->process());
  v8::Local<v8::External> external = v8::External::New(isolate, data);
  v8::Local<v8::Function> function;
  // The same External serves as CallHandler's call data and as the private property that
  // HandlerOfFunction reads.
  if (!v8::Function::New(context->Local(), cef_standin::v8rt::CallHandler, external)
           .ToLocal(&function) ||
      !function
           ->SetPrivate(context->Local(),
                        cef_standin::v8rt::DataKey(cef_standin::v8rt::kFunctionDataKey), external)
           .FromMaybe(false)) {
    // On failure Watch has not run, so no weak callback refers to the data and a direct delete
    // frees it.
    delete data;
    return nullptr;
  }
  function->SetName(cef_standin::v8rt::ToV8String(name));
  // Watch runs only after every step has succeeded, so a failure never leaves a weak callback
  // pointing at deleted data.
  data->Watch(function);
  CefRefPtr<ValueImpl> value = new ValueImpl(function, context);
  value->set_user_created();
  return value;
}

CefRefPtr<CefV8Value> CefV8Value::CreateObject(CefRefPtr<CefV8Accessor> accessor,
                                               CefRefPtr<CefV8Interceptor> interceptor) {
  ContextImpl* context = ContextImpl::Current();
  if (!context) return nullptr;
  v8::Isolate* isolate = cef_standin::v8rt::Isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> object;
  // With neither an accessor nor an interceptor there is no ObjectData, and g_live_objects does
  // not change.
  if (!accessor && !interceptor) {
    object = v8::Object::New(isolate);
  } else {
    // Data is made even when there is only an accessor. The template then has no handlers, and the
    // accessor is used only through SetValue(key, attribute).
    ObjectData* data = ObjectData::New(context, accessor, interceptor);
    v8::Local<v8::ObjectTemplate> templ = v8::ObjectTemplate::New(isolate);
    if (interceptor) {
      v8::Local<v8::External> external = v8::External::New(isolate, data);
      // kOnlyInterceptStrings keeps symbol-keyed properties out of NamedGet and NamedSet.
      templ->SetHandler(v8::NamedPropertyHandlerConfiguration(
          cef_standin::v8rt::NamedGet, cef_standin::v8rt::NamedSet, nullptr, nullptr, nullptr,
          external, v8::PropertyHandlerFlags::kOnlyInterceptStrings));
      templ->SetHandler(v8::IndexedPropertyHandlerConfiguration(
          cef_standin::v8rt::IndexedGet, cef_standin::v8rt::IndexedSet, nullptr, nullptr,
          nullptr, external));
    }
    // Discard also works when Watch failed, because Watch sets the weak handle only after it
    // succeeds.
    if (!templ->NewInstance(context->Local()).ToLocal(&object) || !data->Watch(object)) {
      data->Discard();
      return nullptr;
    }
  }
  CefRefPtr<ValueImpl> value = new ValueImpl(object, context);
  value->set_user_created();
  return value;
}

CefRefPtr<CefV8StackTrace> CefV8StackTrace::GetCurrent(int frame_limit) {
  // After ShutDownEngine the runtime makes no V8 call, so no trace is taken.
  if (cef_standin::v8rt::EngineGone()) return nullptr;
  v8::Isolate* isolate = cef_standin::v8rt::Isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::StackTrace> trace =
      v8::StackTrace::CurrentStackTrace(isolate, frame_limit > 0 ? frame_limit : 0);
  CefRefPtr<cef_standin::v8rt::StackTraceImpl> result = new cef_standin::v8rt::StackTraceImpl();
  // Each frame's strings and numbers are copied out, so the result outlives the HandleScope.
  for (int i = 0; i < trace->GetFrameCount(); ++i) {
    v8::Local<v8::StackFrame> frame = trace->GetFrame(isolate, static_cast<uint32_t>(i));
    CefRefPtr<cef_standin::v8rt::StackFrameImpl> item = new cef_standin::v8rt::StackFrameImpl();
    item->script_name = cef_standin::v8rt::FromV8String(frame->GetScriptName());
    item->function_name = cef_standin::v8rt::FromV8String(frame->GetFunctionName());
    item->line_number = frame->GetLineNumber();
    item->column = frame->GetColumn();
    result->frames.push_back(item);
  }
  return result;
}
