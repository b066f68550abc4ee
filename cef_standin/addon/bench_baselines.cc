// morv_bench_baselines.node: the limits that the bridge benchmark measures the system
// against, in the same process and run. Each is the least work that the same job takes
// without the bridge, done with plain memcpy or with V8's own API:
//
//   copyTouched(arrayBuffer)   memcpy of the buffer's bytes into memory already touched
//   utf8Length(string)         V8's own UTF-16 to UTF-8 conversion into a buffer -> bytes
//   stringFromUtf8(arrayBuffer) V8's own UTF-8 to string conversion -> the string
//   resolvedPromise(string)    a promise created and resolved from native code, in the
//                              calling page's context
//   trimHeap()                 gives the C heap's free memory back to the system, so that a
//                              peak-memory figure starts from what is really in use
//
// Page code can call them once the benchmark has exposed them with Renderer.expose.
#include <malloc.h>
#include <node.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using v8::FunctionCallbackInfo;
using v8::Local;
using v8::Value;

void Throw(v8::Isolate* isolate, const char* message) {
  isolate->ThrowException(v8::Exception::TypeError(
      v8::String::NewFromUtf8(isolate, message).ToLocalChecked()));
}

bool BufferArg(const FunctionCallbackInfo<Value>& info, const void** data, size_t* length) {
  if (info.Length() < 1 || !info[0]->IsArrayBuffer()) {
    Throw(info.GetIsolate(), "expected an ArrayBuffer");
    return false;
  }
  std::shared_ptr<v8::BackingStore> store = info[0].As<v8::ArrayBuffer>()->GetBackingStore();
  *data = store->Data();
  *length = store->ByteLength();
  return true;
}

std::vector<unsigned char>& Touched() {
  static auto* touched = new std::vector<unsigned char>();
  return *touched;
}

void CopyTouched(const FunctionCallbackInfo<Value>& info) {
  const void* data;
  size_t length;
  if (!BufferArg(info, &data, &length)) return;
  std::vector<unsigned char>& target = Touched();
  if (target.size() < length) target.assign(length, 1);  // touched before the first copy
  std::memcpy(target.data(), data, length);
}

void Utf8Length(const FunctionCallbackInfo<Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1 || !info[0]->IsString()) {
    Throw(isolate, "expected a string");
    return;
  }
  Local<v8::String> text = info[0].As<v8::String>();
  std::string bytes(static_cast<size_t>(text->Utf8Length(isolate)), '\0');
  const int written = text->WriteUtf8(isolate, bytes.data(), static_cast<int>(bytes.size()),
                                      nullptr, v8::String::NO_NULL_TERMINATION);
  info.GetReturnValue().Set(written);
}

void StringFromUtf8(const FunctionCallbackInfo<Value>& info) {
  const void* data;
  size_t length;
  if (!BufferArg(info, &data, &length)) return;
  Local<v8::String> text;
  if (!v8::String::NewFromUtf8(info.GetIsolate(), static_cast<const char*>(data),
                               v8::NewStringType::kNormal, static_cast<int>(length))
           .ToLocal(&text)) {
    Throw(info.GetIsolate(), "string too long");
    return;
  }
  info.GetReturnValue().Set(text);
}

void ResolvedPromise(const FunctionCallbackInfo<Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // The page's context, as the bridge creates its promises there.
  Local<v8::Context> context = isolate->GetEnteredOrMicrotaskContext();
  Local<v8::Promise::Resolver> resolver;
  if (!v8::Promise::Resolver::New(context).ToLocal(&resolver)) return;
  Local<Value> value = info.Length() > 0 ? info[0] : Local<Value>(v8::String::Empty(isolate));
  resolver->Resolve(context, value).Check();
  info.GetReturnValue().Set(resolver->GetPromise());
}

void TrimHeap(const FunctionCallbackInfo<Value>&) { malloc_trim(0); }

void Add(Local<v8::Context> context, Local<v8::Object> exports, const char* name,
         v8::FunctionCallback callback) {
  v8::Isolate* isolate = context->GetIsolate();
  exports
      ->Set(context, v8::String::NewFromUtf8(isolate, name).ToLocalChecked(),
            v8::FunctionTemplate::New(isolate, callback)->GetFunction(context).ToLocalChecked())
      .Check();
}

}  // namespace

NODE_MODULE_INIT(/* exports, module, context */) {
  static_cast<void>(module);  // clang warns about the macro's unused parameter
  Add(context, exports, "copyTouched", CopyTouched);
  Add(context, exports, "utf8Length", Utf8Length);
  Add(context, exports, "stringFromUtf8", StringFromUtf8);
  Add(context, exports, "resolvedPromise", ResolvedPromise);
  Add(context, exports, "trimHeap", TrimHeap);
}
