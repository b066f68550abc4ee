// Functions with native handlers, objects with native accessors and interceptors, and
// stack traces.
#include "v8/v8_internal.h"

namespace cef_standin {
namespace v8rt {
namespace {

// Records live as long as their V8 object: a weak handle frees them after collection.
template <typename Record>
void FreeRecordSecondPass(const v8::WeakCallbackInfo<Record>& info) {
  delete info.GetParameter();
}

template <typename Record>
void OnRecordCollected(const v8::WeakCallbackInfo<Record>& info) {
  Record* record = info.GetParameter();
  if constexpr (std::is_same_v<Record, FunctionRecord>) {
    record->function.Reset();
  } else {
    record->object.Reset();
  }
  info.SetSecondPassCallback(FreeRecordSecondPass<Record>);
}

void ThrowError(const CefString& message) {
  Isolate()->ThrowException(v8::Exception::Error(ToV8String(message)));
}

void CallHandler(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* record = static_cast<FunctionRecord*>(info.Data().As<v8::External>()->Value());
  // The handler may release the context (and with it the record's reference) while it runs.
  CefRefPtr<CefV8Handler> handler = record->handler;
  ContextImpl* context = record->context;
  if (!handler) return;
  const CefString name = record->name;
  ScopedCurrentProcess current(context->process());
  CefRefPtr<ContextImpl> keep_context(context);
  CefV8ValueList arguments;
  for (int i = 0; i < info.Length(); ++i) arguments.push_back(Wrap(info[i], context));
  CefRefPtr<CefV8Value> object = Wrap(info.This(), context);
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  const bool handled = handler->Execute(name, object, arguments, retval, exception);
  if (!exception.empty()) {
    ThrowError(exception);
    return;
  }
  if (handled && retval && retval->IsValid()) info.GetReturnValue().Set(Unwrap(retval));
}

ObjectRecord* RecordOf(const v8::PropertyCallbackInfo<v8::Value>& info) {
  return static_cast<ObjectRecord*>(info.Data().As<v8::External>()->Value());
}

template <typename Info>
ObjectRecord* RecordOfInfo(const Info& info) {
  return static_cast<ObjectRecord*>(info.Data().template As<v8::External>()->Value());
}

template <typename Key, typename Info>
void InterceptGet(Key key, const Info& info) {
  ObjectRecord* record = RecordOfInfo(info);
  CefRefPtr<CefV8Interceptor> interceptor = record->interceptor;
  if (!interceptor) return;
  ScopedCurrentProcess current(record->context->process());
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  interceptor->Get(key, Wrap(info.This(), record->context), retval, exception);
  if (!exception.empty()) {
    ThrowError(exception);
  } else if (retval && retval->IsValid()) {
    info.GetReturnValue().Set(Unwrap(retval));
  }
}

template <typename Key, typename Info>
void InterceptSet(Key key, v8::Local<v8::Value> value, const Info& info) {
  ObjectRecord* record = RecordOfInfo(info);
  CefRefPtr<CefV8Interceptor> interceptor = record->interceptor;
  if (!interceptor) return;
  ScopedCurrentProcess current(record->context->process());
  CefString exception;
  const bool handled = interceptor->Set(key, Wrap(info.This(), record->context),
                                        Wrap(value, record->context), exception);
  if (!exception.empty()) {
    ThrowError(exception);
  } else if (handled) {
    info.GetReturnValue().Set(value);  // intercepted: the property is not created
  }
}

void NamedGet(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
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

void AccessorGet(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  ObjectRecord* record = RecordOf(info);
  CefRefPtr<CefV8Accessor> accessor = record->accessor;
  if (!accessor) return;
  ScopedCurrentProcess current(record->context->process());
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  accessor->Get(FromV8String(name), Wrap(info.This(), record->context), retval, exception);
  if (!exception.empty()) {
    ThrowError(exception);
  } else if (retval && retval->IsValid()) {
    info.GetReturnValue().Set(Unwrap(retval));
  }
}

void AccessorSet(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                 const v8::PropertyCallbackInfo<void>& info) {
  ObjectRecord* record = RecordOfInfo(info);
  CefRefPtr<CefV8Accessor> accessor = record->accessor;
  if (!accessor) return;
  ScopedCurrentProcess current(record->context->process());
  CefString exception;
  accessor->Set(FromV8String(name), Wrap(info.This(), record->context),
                Wrap(value, record->context), exception);
  if (!exception.empty()) ThrowError(exception);
}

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
  std::vector<CefRefPtr<CefV8StackFrame>> frames;

  bool IsValid() override { return true; }
  int GetFrameCount() override { return static_cast<int>(frames.size()); }
  CefRefPtr<CefV8StackFrame> GetFrame(int index) override {
    return index >= 0 && index < GetFrameCount() ? frames[static_cast<size_t>(index)] : nullptr;
  }

 private:
  IMPLEMENT_REFCOUNTING(StackTraceImpl);
};

}  // namespace

// Declares an accessor property served by the object's CefV8Accessor.
bool ValueImpl::SetValue(const CefString& key, PropertyAttribute attribute) {
  if (!IsObject() || !context_ || !ContextImpl::Current()) return false;
  v8::Isolate* isolate = Isolate();
  v8::HandleScope scope(isolate);
  ObjectRecord* record = context_->FindObject(Local());
  if (!record || !record->accessor) return false;
  v8::Local<v8::Context> context = context_->Local();
  v8::Context::Scope context_scope(context);
  return Local()
      .As<v8::Object>()
      ->SetAccessor(context, ToV8String(key), AccessorGet, AccessorSet,
                    v8::External::New(isolate, record), v8::DEFAULT,
                    static_cast<v8::PropertyAttribute>(attribute))
      .FromMaybe(false);
}

}  // namespace v8rt
}  // namespace cef_standin

using cef_standin::v8rt::ContextImpl;
using cef_standin::v8rt::FunctionRecord;
using cef_standin::v8rt::ObjectRecord;
using cef_standin::v8rt::ValueImpl;

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name,
                                                 CefRefPtr<CefV8Handler> handler) {
  ContextImpl* context = ContextImpl::Current();
  if (!context || !handler) return nullptr;
  v8::Isolate* isolate = cef_standin::v8rt::Isolate();
  v8::HandleScope scope(isolate);
  auto* record = new FunctionRecord{name, handler, context, {}};
  v8::Local<v8::Function> function;
  if (!v8::Function::New(context->Local(), cef_standin::v8rt::CallHandler,
                         v8::External::New(isolate, record))
           .ToLocal(&function)) {
    delete record;
    return nullptr;
  }
  function->SetName(cef_standin::v8rt::ToV8String(name));
  record->function.Reset(isolate, function);
  record->function.SetWeak(record, cef_standin::v8rt::OnRecordCollected<FunctionRecord>,
                           v8::WeakCallbackType::kParameter);
  context->AddFunction(record);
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
  if (!accessor && !interceptor) {
    object = v8::Object::New(isolate);
  } else {
    auto* record = new ObjectRecord{accessor, interceptor, context, {}};
    v8::Local<v8::ObjectTemplate> templ = v8::ObjectTemplate::New(isolate);
    if (interceptor) {
      v8::Local<v8::External> data = v8::External::New(isolate, record);
      templ->SetHandler(v8::NamedPropertyHandlerConfiguration(
          cef_standin::v8rt::NamedGet, cef_standin::v8rt::NamedSet, nullptr, nullptr, nullptr,
          data, v8::PropertyHandlerFlags::kOnlyInterceptStrings));
      templ->SetHandler(v8::IndexedPropertyHandlerConfiguration(
          cef_standin::v8rt::IndexedGet, cef_standin::v8rt::IndexedSet, nullptr, nullptr,
          nullptr, data));
    }
    if (!templ->NewInstance(context->Local()).ToLocal(&object)) {
      delete record;
      return nullptr;
    }
    record->object.Reset(isolate, object);
    record->object.SetWeak(record, cef_standin::v8rt::OnRecordCollected<ObjectRecord>,
                           v8::WeakCallbackType::kParameter);
    context->AddObject(record);
  }
  CefRefPtr<ValueImpl> value = new ValueImpl(object, context);
  value->set_user_created();
  return value;
}

CefRefPtr<CefV8StackTrace> CefV8StackTrace::GetCurrent(int frame_limit) {
  if (cef_standin::v8rt::EngineGone()) return nullptr;
  v8::Isolate* isolate = cef_standin::v8rt::Isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::StackTrace> trace =
      v8::StackTrace::CurrentStackTrace(isolate, frame_limit > 0 ? frame_limit : 0);
  CefRefPtr<cef_standin::v8rt::StackTraceImpl> result = new cef_standin::v8rt::StackTraceImpl();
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
