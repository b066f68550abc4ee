// CefV8Value on V8 values.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "v8/v8_internal.h"

namespace cef_standin {
namespace v8rt {

// Scope for an operation on the object behind a value: enters the value's context and
// records an exception thrown meanwhile as the value's exception (clearing it otherwise).
// Like CEF, it refuses to run outside a context (one entered, or a handler's call).
class ValueImpl::ObjectCall {
 public:
  // The constructor accepts only a valid, non-string value that has a context, is an object, and
  // is called while some context is current; otherwise ok_ stays false and nothing is entered.
  // Members are built in declaration order: scope_ comes first so the context Local lives in it,
  // and ok_ is set before context_, which reads it.
  explicit ObjectCall(ValueImpl* value)
      : value_(value),
        scope_(Isolate()),
        ok_(value->IsValid() && !value->is_string_ && value->context_ &&
            value->Local()->IsObject() && ContextImpl::Current() != nullptr),
        context_(ok_ ? value->context_->Local() : v8::Local<v8::Context>()),
        try_catch_(Isolate()) {
    // Entering makes the value's own context current for the property operation, even when a
    // different context was current before.
    if (ok_) context_->Enter();
  }
  // The destructor body runs before the members are destroyed, so the context is exited while
  // try_catch_ and scope_ still exist.
  ~ObjectCall() {
    if (ok_) context_->Exit();
  }
  // A copy would exit the context a second time.
  ObjectCall(const ObjectCall&) = delete;
  ObjectCall& operator=(const ObjectCall&) = delete;

  bool ok() const { return ok_; }
  v8::Local<v8::Context> context() const { return context_; }
  v8::Local<v8::Object> object() const { return value_->Local().As<v8::Object>(); }
  // True when the operation threw; the exception is kept on the value.
  bool Caught() {
    // Each successful operation clears the stored exception, so last_exception_ only ever
    // describes the most recent operation that reached Caught.
    if (!try_catch_.HasCaught()) {
      value_->last_exception_ = nullptr;
      return false;
    }
    // The exception is built from the TryCatch's message in the entered context.
    value_->last_exception_ = MakeException(context_, try_catch_.Message());
    // With rethrow_ set, the exception is both recorded and passed on to an outer handler once
    // this scope ends.
    if (value_->rethrow_) try_catch_.ReThrow();
    return true;
  }

 private:
  // Not owned: the value outlives the call, which lives on its method's stack.
  ValueImpl* value_;
  v8::HandleScope scope_;
  // Declared before context_ because context_'s initializer reads it.
  bool ok_;
  v8::Local<v8::Context> context_;
  v8::TryCatch try_catch_;
};

namespace {
// Total UTF-16 units held by live string values, and the count of live values of both kinds;
// LiveStringUnits and LiveValues report them.
size_t g_string_units = 0;
size_t g_live_values = 0;
}  // namespace

size_t LiveStringUnits() { return g_string_units; }
size_t LiveValues() { return g_live_values; }

// A persistent handle keeps the V8 value alive past the caller's HandleScope. Registering with the
// context lets the context reach the value. Primitives pass a null context and skip this.
ValueImpl::ValueImpl(v8::Local<v8::Value> value, ContextImpl* context) : context_(context) {
  ++g_live_values;
  handle_.Reset(Isolate(), value);
  if (context_) context_->AddValue(this);
}

// A string value holds no V8 handle at all: its text lives in string_value_ and is counted in
// g_string_units.
ValueImpl::ValueImpl(CefString text) : is_string_(true), string_value_(std::move(text)) {
  ++g_live_values;
  g_string_units += string_value_.length();
}

// This subtracts exactly what the constructor added. A V8-backed value never sets string_value_,
// so its length is 0 and the counter is unchanged.
ValueImpl::~ValueImpl() {
  if (context_) context_->RemoveValue(this);
  g_string_units -= string_value_.length();
  --g_live_values;
}

// Drops both persistents. Afterwards IsValid is false for V8-backed values because handle_ is
// empty; string values keep working.
void ValueImpl::ResetHandles() {
  handle_.Reset();
  resolver_.Reset();
}

void ValueImpl::Invalidate() { ResetHandles(); }

// Callers need an open HandleScope: a string value makes a fresh V8 string on every call.
v8::Local<v8::Value> ValueImpl::Local() const {
  // V8 makes its own copy of the text, as it does of CEF's.
  if (is_string_) return ToV8String(string_value_);
  return v8::Local<v8::Value>::New(Isolate(), handle_);
}

// Only CreatePromise sets this. ResolvePromise and RejectPromise refuse to act on a value without
// a resolver.
void ValueImpl::set_resolver(v8::Local<v8::Promise::Resolver> resolver) {
  resolver_.Reset(Isolate(), resolver);
}

// Checks run in order. A gone engine overrides everything. A string is valid by itself. A V8 value
// needs its handle, plus a valid context unless it has none.
bool ValueImpl::IsValid() {
  if (EngineGone()) return false;
  if (is_string_) return true;
  if (handle_.IsEmpty()) return false;
  return !context_ || context_->IsValid();
}

// A string value answers from its kind alone, without making a V8 string of its text.
#define CEF_STANDIN_TYPE_TEST(Method, Test, for_string) \
  bool ValueImpl::Method() {                            \
    if (!IsValid()) return false;                       \
    if (is_string_) return for_string;                  \
    v8::HandleScope scope(Isolate());                   \
    return Local()->Test();                             \
  }

// IsDouble tests IsNumber, so CreateInt(5) answers true to IsInt, IsUInt and IsDouble alike.
// IsString is true only for string values, which Wrap makes of every V8 string.
CEF_STANDIN_TYPE_TEST(IsUndefined, IsUndefined, false)
CEF_STANDIN_TYPE_TEST(IsNull, IsNull, false)
CEF_STANDIN_TYPE_TEST(IsBool, IsBoolean, false)
CEF_STANDIN_TYPE_TEST(IsInt, IsInt32, false)
CEF_STANDIN_TYPE_TEST(IsUInt, IsUint32, false)
CEF_STANDIN_TYPE_TEST(IsDouble, IsNumber, false)
CEF_STANDIN_TYPE_TEST(IsDate, IsDate, false)
CEF_STANDIN_TYPE_TEST(IsString, IsString, true)
CEF_STANDIN_TYPE_TEST(IsObject, IsObject, false)
CEF_STANDIN_TYPE_TEST(IsArray, IsArray, false)
CEF_STANDIN_TYPE_TEST(IsArrayBuffer, IsArrayBuffer, false)
CEF_STANDIN_TYPE_TEST(IsFunction, IsFunction, false)
CEF_STANDIN_TYPE_TEST(IsPromise, IsPromise, false)

#undef CEF_STANDIN_TYPE_TEST

bool ValueImpl::IsSame(CefRefPtr<CefV8Value> that) {
  // Values of different kinds never match. Two string values match on equal text. V8 values use
  // StrictEquals, so two wrappers of one object match, and so do 1 and 1.0, but NaN never matches
  // itself.
  auto* other = dynamic_cast<ValueImpl*>(that.get());
  if (!other || !IsValid() || !other->IsValid()) return false;
  if (is_string_ || other->is_string_) {
    return is_string_ && other->is_string_ && string_value_ == other->string_value_;
  }
  v8::HandleScope scope(Isolate());
  return Local()->StrictEquals(other->Local());
}

// Only the boolean true answers true: truthy values such as 1 or an object give false.
bool ValueImpl::GetBoolValue() {
  if (!IsValid() || is_string_) return false;
  v8::HandleScope scope(Isolate());
  v8::Local<v8::Value> value = Local();
  return value->IsBoolean() && value->IsTrue();
}

// The double is truncated toward zero: 2.9 gives 2 and -2.9 gives -2. A non-number also gives 0,
// so 0 cannot tell the two apart.
int32_t ValueImpl::GetIntValue() {
  if (!IsValid() || is_string_) return 0;
  v8::HandleScope scope(Isolate());
  v8::Local<v8::Value> value = Local();
  if (!value->IsNumber()) return 0;
  return static_cast<int32_t>(value.As<v8::Number>()->Value());
}

// Fractions are dropped the same way: 3.7 gives 3.
uint32_t ValueImpl::GetUIntValue() {
  if (!IsValid() || is_string_) return 0;
  v8::HandleScope scope(Isolate());
  v8::Local<v8::Value> value = Local();
  if (!value->IsNumber()) return 0;
  return static_cast<uint32_t>(value.As<v8::Number>()->Value());
}

// Any number qualifies, so an int value created with 5 reads back as 5.0.
double ValueImpl::GetDoubleValue() {
  if (!IsValid() || is_string_) return 0;
  v8::HandleScope scope(Isolate());
  v8::Local<v8::Value> value = Local();
  return value->IsNumber() ? value.As<v8::Number>()->Value() : 0;
}

// A copy of the value's text, as CEF makes one.
CefString ValueImpl::GetStringValue() {
  // Only string values carry text. Every other kind gives an empty string.
  if (!IsValid() || !is_string_) return CefString();
  return string_value_;
}

// Only the stored exception is cleared; the rethrow setting stays.
bool ValueImpl::ClearException() {
  last_exception_ = nullptr;
  return true;
}

// Takes effect for every later property operation and function call on this value.
bool ValueImpl::SetRethrowExceptions(bool rethrow) {
  rethrow_ = rethrow;
  return true;
}

bool ValueImpl::HasValue(const CefString& key) {
  ObjectCall call(this);
  if (!call.ok()) return false;
  const bool has = call.object()->Has(call.context(), ToV8String(key)).FromMaybe(false);
  // Caught runs only after the operation, so a throwing getter or trap is recorded and turns the
  // answer into false even when V8 produced one.
  return !call.Caught() && has;
}

// A negative index returns before Caught is reached, so last_exception_ keeps what the previous
// operation left.
bool ValueImpl::HasValue(int index) {
  ObjectCall call(this);
  if (!call.ok() || index < 0) return false;
  const bool has =
      call.object()->Has(call.context(), static_cast<uint32_t>(index)).FromMaybe(false);
  return !call.Caught() && has;
}

// The answer is V8's own: false when the property could not be removed.
bool ValueImpl::DeleteValue(const CefString& key) {
  ObjectCall call(this);
  if (!call.ok()) return false;
  const bool deleted = call.object()->Delete(call.context(), ToV8String(key)).FromMaybe(false);
  return !call.Caught() && deleted;
}

bool ValueImpl::DeleteValue(int index) {
  ObjectCall call(this);
  if (!call.ok() || index < 0) return false;
  const bool deleted =
      call.object()->Delete(call.context(), static_cast<uint32_t>(index)).FromMaybe(false);
  return !call.Caught() && deleted;
}

// A missing key still yields a value (undefined); nullptr means the Get threw or failed. This
// value's context becomes the fallback for objects whose creation context is unknown.
CefRefPtr<CefV8Value> ValueImpl::GetValue(const CefString& key) {
  ObjectCall call(this);
  if (!call.ok()) return nullptr;
  v8::Local<v8::Value> result;
  const bool got = call.object()->Get(call.context(), ToV8String(key)).ToLocal(&result);
  if (call.Caught() || !got) return nullptr;
  return Wrap(result, context_.get());
}

// Same as the keyed form, but with the index passed to V8 as an element index.
CefRefPtr<CefV8Value> ValueImpl::GetValue(int index) {
  ObjectCall call(this);
  if (!call.ok() || index < 0) return nullptr;
  v8::Local<v8::Value> result;
  const bool got =
      call.object()->Get(call.context(), static_cast<uint32_t>(index)).ToLocal(&result);
  if (call.Caught() || !got) return nullptr;
  return Wrap(result, context_.get());
}

// The argument is checked before the scope opens, so an invalid argument leaves last_exception_
// untouched.
bool ValueImpl::SetValue(const CefString& key, CefRefPtr<CefV8Value> value,
                         PropertyAttribute attribute) {
  auto* impl = dynamic_cast<ValueImpl*>(value.get());
  if (!impl || !impl->IsValid()) return false;
  ObjectCall call(this);
  if (!call.ok()) return false;
  // As CEF does: without attributes an ordinary assignment (setters and interceptors run;
  // a read-only property keeps its value and the call still succeeds), with attributes a
  // definition of an own property.
  const bool set =
      (attribute == V8_PROPERTY_ATTRIBUTE_NONE
           ? call.object()->Set(call.context(), ToV8String(key), impl->Local())
           : call.object()->DefineOwnProperty(call.context(), ToV8String(key), impl->Local(),
                                              static_cast<v8::PropertyAttribute>(attribute)))
          .FromMaybe(false);
  // The cast passes the CEF attribute bits through unchanged to V8.
  return !call.Caught() && set;
}

// Index assignments are always ordinary sets; there is no attribute form.
bool ValueImpl::SetValue(int index, CefRefPtr<CefV8Value> value) {
  auto* impl = dynamic_cast<ValueImpl*>(value.get());
  if (!impl || !impl->IsValid() || index < 0) return false;
  ObjectCall call(this);
  if (!call.ok()) return false;
  const bool set = call.object()
                       ->Set(call.context(), static_cast<uint32_t>(index), impl->Local())
                       .FromMaybe(false);
  return !call.Caught() && set;
}

// V8 may hand back names that are not strings, such as array indices. ToString turns them into
// text, so the array [a, b] gives "0" and "1". Names whose Get or conversion fails are skipped, so
// there can be fewer keys than names->Length().
std::vector<CefString> Keys(v8::Local<v8::Context> context, v8::Local<v8::Array> names) {
  std::vector<CefString> keys;
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name;
    if (!names->Get(context, i).ToLocal(&name)) continue;
    if (name->IsString()) {
      keys.push_back(FromV8String(name));
    } else {
      v8::Local<v8::String> text;
      if (name->ToString(context).ToLocal(&text)) keys.push_back(FromV8String(text));
    }
  }
  return keys;
}

// Keys are appended to whatever the caller's vector already holds; it is not cleared first.
bool ValueImpl::GetKeys(std::vector<CefString>& keys) {
  ObjectCall call(this);
  if (!call.ok()) return false;
  v8::Local<v8::Array> names;
  const bool got = call.object()->GetOwnPropertyNames(call.context()).ToLocal(&names);
  if (call.Caught() || !got) return false;
  for (const CefString& key : Keys(call.context(), names)) keys.push_back(key);
  return true;
}

// IsArray also checks validity, so an invalid value reports length 0.
int ValueImpl::GetArrayLength() {
  if (!IsArray()) return 0;
  v8::HandleScope scope(Isolate());
  return static_cast<int>(Local().As<v8::Array>()->Length());
}

// Detaching with an empty key only succeeds for a buffer that has no detach key. Once detached,
// the byte length reads 0.
bool ValueImpl::NeuterArrayBuffer() {
  if (!IsArrayBuffer()) return false;
  v8::HandleScope scope(Isolate());
  v8::Local<v8::ArrayBuffer> buffer = Local().As<v8::ArrayBuffer>();
  if (!buffer->IsDetachable()) return false;
  return buffer->Detach(v8::Local<v8::Value>()).FromMaybe(false);
}

// Reported straight from V8's buffer. It is 0 for invalid values and non-buffers alike.
size_t ValueImpl::GetArrayBufferByteLength() {
  if (!IsArrayBuffer()) return 0;
  v8::HandleScope scope(Isolate());
  return Local().As<v8::ArrayBuffer>()->ByteLength();
}

// Points into the backing store, not the closed HandleScope, so it stays usable while the buffer
// lives. For CreateArrayBuffer it is the caller's own memory.
void* ValueImpl::GetArrayBufferData() {
  if (!IsArrayBuffer()) return nullptr;
  v8::HandleScope scope(Isolate());
  return Local().As<v8::ArrayBuffer>()->Data();
}

// An anonymous function has an empty V8 name, which FromV8String turns into an empty string.
CefString ValueImpl::GetFunctionName() {
  if (!IsFunction()) return CefString();
  v8::HandleScope scope(Isolate());
  return FromV8String(Local().As<v8::Function>()->GetName());
}

// The lookup needs the function's context. A function value without one answers nullptr.
CefRefPtr<CefV8Handler> ValueImpl::GetFunctionHandler() {
  if (!IsFunction() || !context_) return nullptr;
  v8::HandleScope scope(Isolate());
  return HandlerOfFunction(context_->Local(), Local());
}

// The current context, not the function's own, is the one handed on.
CefRefPtr<CefV8Value> ValueImpl::ExecuteFunction(CefRefPtr<CefV8Value> object,
                                                 const CefV8ValueList& arguments) {
  // Like CEF: only from inside a context, which then is the one used.
  ContextImpl* current = ContextImpl::Current();
  if (!current) return nullptr;
  return ExecuteFunctionWithContext(current, object, arguments);
}

// A missing object makes the target context's global the receiver.
CefRefPtr<CefV8Value> ValueImpl::ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                            CefRefPtr<CefV8Value> object,
                                                            const CefV8ValueList& arguments) {
  auto* target = dynamic_cast<ContextImpl*>(context.get());
  if (!target || !target->IsValid() || !IsFunction()) return nullptr;
  if (object && !object->IsValid()) return nullptr;
  v8::Isolate* isolate = Isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> v8_context = target->Local();
  v8::Context::Scope context_scope(v8_context);
  // Unwrap turns invalid or foreign arguments into undefined, so the call goes ahead instead of
  // failing.
  std::vector<v8::Local<v8::Value>> argv;
  for (const auto& argument : arguments) argv.push_back(Unwrap(argument));
  v8::Local<v8::Value> receiver = object ? Unwrap(object) : v8_context->Global().As<v8::Value>();
  // The function's own page and the page it is called in both run code.
  target->NoteScriptRun();
  if (context_) context_->NoteScriptRun();
  // Blink's script runner: the reactions run at the end of the call unless an outer scope
  // (an Enter, an evaluation, the call of a native function's caller) is open.
  v8::MicrotasksScope microtasks(v8_context, v8::MicrotasksScope::kRunMicrotasks);
  // The TryCatch is declared after the microtasks scope, so it is destroyed first and only covers
  // the call itself.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> result;
  // An empty argument list passes a null pointer with count 0 rather than data() of an empty
  // vector.
  const bool returned = Local()
                            .As<v8::Function>()
                            ->Call(v8_context, receiver, static_cast<int>(argv.size()),
                                   argv.empty() ? nullptr : argv.data())
                            .ToLocal(&result);
  // On a throw the result is nullptr and the exception is stored, exactly as ObjectCall::Caught
  // does it.
  if (try_catch.HasCaught()) {
    last_exception_ = MakeException(v8_context, try_catch.Message());
    if (rethrow_) try_catch.ReThrow();
    return nullptr;
  }
  last_exception_ = nullptr;
  // The target context is the fallback when an object's creation context is unknown. A failed call
  // without an exception still gives nullptr, with the exception cleared.
  return returned ? Wrap(result, target) : nullptr;
}

// Settling, like CEF, needs a context: one entered, or a handler's call.
bool ValueImpl::ResolvePromise(CefRefPtr<CefV8Value> arg) {
  // Only promises made by CreatePromise carry a resolver. A null argument resolves with undefined.
  // The settling happens in the promise's own context.
  if (!IsValid() || resolver_.IsEmpty() || !context_ || !ContextImpl::Current()) return false;
  v8::Isolate* isolate = Isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> v8_context = context_->Local();
  v8::Context::Scope context_scope(v8_context);
  v8::Local<v8::Promise::Resolver> resolver = resolver_.Get(isolate);
  v8::Local<v8::Value> value = arg ? Unwrap(arg) : v8::Undefined(isolate).As<v8::Value>();
  return resolver->Resolve(v8_context, value).FromMaybe(false);
}

// The rejection reason is a new Error whose message is errorMsg, created in the promise's context.
bool ValueImpl::RejectPromise(const CefString& errorMsg) {
  if (!IsValid() || resolver_.IsEmpty() || !context_ || !ContextImpl::Current()) return false;
  v8::Isolate* isolate = Isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> v8_context = context_->Local();
  v8::Context::Scope context_scope(v8_context);
  v8::Local<v8::Promise::Resolver> resolver = resolver_.Get(isolate);
  return resolver->Reject(v8_context, v8::Exception::Error(ToV8String(errorMsg)))
      .FromMaybe(false);
}

}  // namespace v8rt
}  // namespace cef_standin

namespace {

using cef_standin::v8rt::ContextImpl;
using cef_standin::v8rt::Isolate;
using cef_standin::v8rt::ValueImpl;

// With no context, the value's validity depends on the engine alone.
CefRefPtr<CefV8Value> Primitive(v8::Local<v8::Value> value) {
  return new ValueImpl(value, nullptr);
}

// The context new objects go into; faults armed for |fault| make the creation fail once.
ContextImpl* CreationContext(const cef_standin::Fault* fault) {
  // Without a current context nothing can be created. When a fault is armed for this kind,
  // TakeFault consumes it, so the next creation succeeds.
  ContextImpl* context = ContextImpl::Current();
  if (!context) return nullptr;
  if (fault && context->process() && context->process()->TakeFault(*fault)) return nullptr;
  return context;
}

}  // namespace

// Primitives need no current context, only a live engine. The HandleScope frees the Local once the
// persistent holds it.
CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() {
  if (cef_standin::v8rt::EngineGone()) return nullptr;
  v8::HandleScope scope(Isolate());
  return Primitive(v8::Undefined(Isolate()));
}

CefRefPtr<CefV8Value> CefV8Value::CreateNull() {
  if (cef_standin::v8rt::EngineGone()) return nullptr;
  v8::HandleScope scope(Isolate());
  return Primitive(v8::Null(Isolate()));
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
  if (cef_standin::v8rt::EngineGone()) return nullptr;
  v8::HandleScope scope(Isolate());
  return Primitive(v8::Boolean::New(Isolate(), value));
}

CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value) {
  if (cef_standin::v8rt::EngineGone()) return nullptr;
  v8::HandleScope scope(Isolate());
  return Primitive(v8::Integer::New(Isolate(), value));
}

CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32_t value) {
  if (cef_standin::v8rt::EngineGone()) return nullptr;
  v8::HandleScope scope(Isolate());
  return Primitive(v8::Integer::NewFromUnsigned(Isolate(), value));
}

CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
  if (cef_standin::v8rt::EngineGone()) return nullptr;
  v8::HandleScope scope(Isolate());
  return Primitive(v8::Number::New(Isolate(), value));
}

// The value keeps a UTF-16 copy of the text for as long as it lives, as CEF's does.
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  // No V8 call is made: the text is only copied into the value.
  if (cef_standin::v8rt::EngineGone()) return nullptr;
  return new ValueImpl(CefString(value));
}

// A negative length is clamped: CreateArray(-3) makes an empty array. No fault applies to arrays.
CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length) {
  ContextImpl* context = CreationContext(nullptr);
  if (!context) return nullptr;
  v8::HandleScope scope(Isolate());
  CefRefPtr<ValueImpl> value =
      new ValueImpl(v8::Array::New(Isolate(), length < 0 ? 0 : length), context);
  value->set_user_created();
  return value;
}

CefRefPtr<CefV8Value> CefV8Value::CreateArrayBuffer(
    void* buffer, size_t length, CefRefPtr<CefV8ArrayBufferReleaseCallback> release_callback) {
  static const cef_standin::Fault kFault = cef_standin::Fault::kArrayBuffer;
  // A null buffer is accepted only with length 0.
  if (!buffer && length != 0) return nullptr;
  ContextImpl* context = CreationContext(&kFault);
  if (!context) return nullptr;
  v8::HandleScope scope(Isolate());
  // The deleter holds the callback until V8 frees the backing store.
  auto* holder = new CefRefPtr<CefV8ArrayBufferReleaseCallback>(release_callback);
  auto store = v8::ArrayBuffer::NewBackingStore(
      buffer, length,
      [](void* data, size_t, void* deleter_data) {
        auto* callback = static_cast<CefRefPtr<CefV8ArrayBufferReleaseCallback>*>(deleter_data);
        if (*callback) (*callback)->ReleaseBuffer(data);
        delete callback;
      },
      holder);
  CefRefPtr<ValueImpl> value =
      new ValueImpl(v8::ArrayBuffer::New(Isolate(), std::move(store)), context);
  // The value keeps its own reference to the callback as well.
  value->set_release_callback(release_callback);
  value->set_user_created();
  return value;
}

CefRefPtr<CefV8Value> CefV8Value::CreateArrayBufferWithCopy(void* buffer, size_t length) {
  static const cef_standin::Fault kFault = cef_standin::Fault::kArrayBuffer;
  // A null buffer passes only with length 0, which takes the branch that copies nothing.
  if (!buffer && length != 0) return nullptr;
  ContextImpl* context = CreationContext(&kFault);
  if (!context) return nullptr;
  v8::HandleScope scope(Isolate());
  v8::Local<v8::ArrayBuffer> array_buffer;
  if (length == 0) {
    array_buffer = v8::ArrayBuffer::New(Isolate(), 0);
  } else {
    // One pass over the bytes: V8 would zero a buffer of its own before the copy.
    void* data = std::malloc(length);
    // Allocation failure gives nullptr before any V8 object exists; the memory is freed later by
    // the backing store's deleter.
    if (!data) return nullptr;
    std::memcpy(data, buffer, length);
    array_buffer = v8::ArrayBuffer::New(
        Isolate(), v8::ArrayBuffer::NewBackingStore(
                       data, length, [](void* bytes, size_t, void*) { std::free(bytes); },
                       nullptr));
  }
  CefRefPtr<ValueImpl> value = new ValueImpl(array_buffer, context);
  value->set_user_created();
  return value;
}

CefRefPtr<CefV8Value> CefV8Value::CreatePromise() {
  static const cef_standin::Fault kFault = cef_standin::Fault::kPromise;
  ContextImpl* context = CreationContext(&kFault);
  if (!context) return nullptr;
  v8::HandleScope scope(Isolate());
  v8::Local<v8::Promise::Resolver> resolver;
  // A failed resolver creation gives nullptr. Otherwise the value wraps the promise and keeps the
  // resolver so it can be settled later.
  if (!v8::Promise::Resolver::New(context->Local()).ToLocal(&resolver)) return nullptr;
  CefRefPtr<ValueImpl> value = new ValueImpl(resolver->GetPromise(), context);
  value->set_resolver(resolver);
  value->set_user_created();
  return value;
}
