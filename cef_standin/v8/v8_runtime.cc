// Handle bookkeeping, the microtask queue of each simulated process and its end-of-task
// checkpoint, and conversions shared by the V8 classes.
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "runtime/context_registry.h"
#include "v8/v8_internal.h"

namespace cef_standin {
namespace v8rt {
namespace {

std::set<HandleOwner*>& Owners() {
  static auto* owners = new std::set<HandleOwner*>();
  return *owners;
}

// One microtask queue per simulated process, as each renderer has its own; apart from
// Node's queue, so a checkpoint also runs while Node itself is running microtasks.
std::map<const ProcessState*, std::unique_ptr<v8::MicrotaskQueue>>& Queues() {
  static auto* queues = new std::map<const ProcessState*, std::unique_ptr<v8::MicrotaskQueue>>();
  return *queues;
}

bool g_engine_gone = false;
int g_next_context_id = 1;

}  // namespace

HandleOwner::HandleOwner() { Owners().insert(this); }
HandleOwner::~HandleOwner() { Owners().erase(this); }

void ShutDownEngine() {
  // Resetting may release objects that unregister themselves: work on a copy.
  const std::set<HandleOwner*> owners = Owners();
  for (HandleOwner* owner : owners) {
    if (Owners().count(owner)) owner->ResetHandles();
  }
  Queues().clear();
  g_engine_gone = true;
}

v8::MicrotaskQueue* QueueOf(const ProcessState* process) {
  std::unique_ptr<v8::MicrotaskQueue>& queue = Queues()[process];
  // Blink's policy: reactions run when the outermost microtask scope closes.
  if (!queue) queue = v8::MicrotaskQueue::New(Isolate(), v8::MicrotasksPolicy::kScoped);
  return queue.get();
}

bool EngineGone() { return g_engine_gone; }

v8::Isolate* Isolate() { return v8::Isolate::GetCurrent(); }

void RunMicrotasksAtEndOfTask(const ProcessState* process) {
  if (g_engine_gone) return;
  auto queue = Queues().find(process);
  // V8 itself skips the checkpoint while a scope is open or reactions are running.
  if (queue != Queues().end()) queue->second->PerformCheckpoint(Isolate());
}

CefRefPtr<CefV8Value> Wrap(v8::Local<v8::Value> value, ContextImpl* fallback) {
  if (value.IsEmpty()) return nullptr;
  if (value->IsString()) return new ValueImpl(FromV8String(value));
  ContextImpl* context = nullptr;
  if (value->IsObject()) {
    v8::Local<v8::Context> creation;
    if (value.As<v8::Object>()->GetCreationContext().ToLocal(&creation)) {
      context = ContextImpl::Find(creation);
    }
    if (!context) context = fallback;
  }
  return new ValueImpl(value, context);
}

v8::Local<v8::Value> Unwrap(CefRefPtr<CefV8Value> value) {
  auto* impl = dynamic_cast<ValueImpl*>(value.get());
  if (!impl || !impl->IsValid()) return v8::Undefined(Isolate());
  return impl->Local();
}

v8::Local<v8::String> ToV8String(const CefString& text) {
  return v8::String::NewFromTwoByte(Isolate(), reinterpret_cast<const uint16_t*>(text.c_str()),
                                    v8::NewStringType::kNormal, static_cast<int>(text.length()))
      .ToLocalChecked();
}

CefString FromV8String(v8::Local<v8::Value> value) {
  CefString result;
  if (value.IsEmpty() || !value->IsString()) return result;
  v8::Local<v8::String> string = value.As<v8::String>();
  const size_t length = static_cast<size_t>(string->Length());
  if (length == 0) return result;
  // Written straight into the result's own storage, as CEF does: one UTF-16 copy.
  auto* chars = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
  if (chars == nullptr) return result;
  string->Write(Isolate(), reinterpret_cast<uint16_t*>(chars), 0, string->Length(),
                v8::String::NO_NULL_TERMINATION);
  chars[length] = u'\0';
  cef_string_utf16_t* storage = result.GetWritableStruct();
  storage->str = chars;
  storage->length = length;
  storage->dtor = [](char16_t* owned) { std::free(owned); };
  return result;
}

CefRefPtr<ContextImpl> CreateContext(ProcessState* process, CefRefPtr<CefBrowser> browser,
                                     CefRefPtr<CefFrame> frame) {
  return new ContextImpl(process, browser, frame, g_next_context_id++);
}

}  // namespace v8rt
}  // namespace cef_standin
