// CefV8Context on a V8 context of its own per frame load.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "runtime/browser_frame.h"
#include "runtime/context_registry.h"
#include "v8/v8_internal.h"

namespace cef_standin {
namespace v8rt {
namespace {

std::vector<ContextImpl*>& AllContexts() {
  static auto* contexts = new std::vector<ContextImpl*>();
  return *contexts;
}

// V8 contexts not collected yet, by the serial number of their process.
std::map<uint64_t, size_t>& LiveV8ContextsByProcess() {
  static auto* counts = new std::map<uint64_t, size_t>();
  return *counts;
}
size_t g_live_v8_contexts = 0;

// Counts one V8 context until V8 collects it, so tests see that nothing of the runtime's
// keeps a released context alive.
class ContextWatch : public HandleOwner {
 public:
  ContextWatch(v8::Local<v8::Context> context, uint64_t process) : process_(process) {
    ++g_live_v8_contexts;
    ++LiveV8ContextsByProcess()[process_];
    context_.Reset(Isolate(), context);
    context_.SetWeak(this, OnCollected, v8::WeakCallbackType::kParameter);
  }
  void ResetHandles() override { delete this; }

 private:
  ~ContextWatch() override {
    context_.Reset();
    --g_live_v8_contexts;
    auto count = LiveV8ContextsByProcess().find(process_);
    if (--count->second == 0) LiveV8ContextsByProcess().erase(count);
  }
  static void OnCollected(const v8::WeakCallbackInfo<ContextWatch>& info) {
    delete info.GetParameter();
  }

  uint64_t process_;
  v8::Global<v8::Context> context_;
};

}  // namespace

size_t LiveContexts() { return AllContexts().size(); }
size_t LiveV8Contexts() { return g_live_v8_contexts; }

LiveContextCount CountLiveContexts(const ProcessState* process) {
  LiveContextCount count{0, 0};
  for (const ContextImpl* context : AllContexts()) {
    if (context->process() == process) ++count.contexts;
  }
  auto v8_contexts = LiveV8ContextsByProcess().find(process->serial);
  if (v8_contexts != LiveV8ContextsByProcess().end()) count.v8_contexts = v8_contexts->second;
  return count;
}

ContextImpl::ContextImpl(ProcessState* process, CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefFrame> frame, int id)
    : process_(process), browser_(browser), frame_(frame), id_(id) {
  v8::Isolate* isolate = Isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context =
      v8::Context::New(isolate, nullptr, {}, {}, {}, QueueOf(process));
  context_.Reset(isolate, context);
  new ContextWatch(context, process ? process->serial : 0);
  AllContexts().push_back(this);
  RegisterContextId(this, id_);
}

ContextImpl::~ContextImpl() {
  Invalidate();
  // An Enter that was never balanced keeps its scope open for good: the process's
  // reactions stop running, which a test notices, rather than running page code from
  // wherever the last reference happened to go (a collection, for one).
  static_cast<void>(microtasks_scope_.release());
  auto& all = AllContexts();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  UnregisterContextId(this);
}

v8::Local<v8::Context> ContextImpl::Local() const {
  return v8::Local<v8::Context>::New(Isolate(), context_);
}

CefRefPtr<CefV8Value> ContextImpl::GetGlobal() {
  if (!valid_ || EngineGone()) return nullptr;
  v8::HandleScope scope(Isolate());
  return Wrap(Local()->Global(), this);
}

bool ContextImpl::Enter() {
  if (process_ && process_->TakeFault(Fault::kEnter)) return false;
  if (!valid_ || EngineGone()) return false;
  v8::Isolate* isolate = Isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = Local();
  if (enter_count_ == 0) {
    microtasks_scope_ = std::make_unique<v8::MicrotasksScope>(
        isolate, context->GetMicrotaskQueue(), v8::MicrotasksScope::kRunMicrotasks);
  }
  ++enter_count_;
  context->Enter();
  return true;
}

// Unlike CEF, which refuses it, an Exit after the context's release still balances its
// Enter: a release inside an Enter/Exit pair would otherwise leave the process's
// microtask scope open for good.
bool ContextImpl::Exit() {
  if (enter_count_ == 0 || EngineGone()) return false;
  {
    v8::HandleScope scope(Isolate());
    Local()->Exit();
  }
  // Closing the outermost scope runs the pending reactions: page code runs inside Exit.
  if (--enter_count_ == 0) microtasks_scope_.reset();
  return true;
}

bool ContextImpl::Eval(const CefString& code, const CefString& script_url, int start_line,
                       CefRefPtr<CefV8Value>& retval, CefRefPtr<CefV8Exception>& exception) {
  retval = nullptr;
  exception = nullptr;
  if (!valid_ || EngineGone()) return false;
  v8::Isolate* isolate = Isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = Local();
  v8::Context::Scope context_scope(context);
  v8::MicrotasksScope microtasks(context, v8::MicrotasksScope::kRunMicrotasks);
  v8::TryCatch try_catch(isolate);
  v8::ScriptOrigin origin(isolate, ToV8String(script_url), start_line > 0 ? start_line - 1 : 0);
  NoteScriptRun();
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  if (!v8::Script::Compile(context, ToV8String(code), &origin).ToLocal(&script) ||
      !script->Run(context).ToLocal(&result)) {
    exception = MakeException(context, try_catch.Message());
    return false;
  }
  retval = Wrap(result, this);
  return true;
}

void ContextImpl::Invalidate() {
  if (!valid_) return;
  valid_ = false;
  const std::set<ValueImpl*> values = values_;
  for (ValueImpl* value : values) value->Invalidate();
  values_.clear();
  // The objects' data lives as long as the V8 objects; only the native side goes.
  const std::set<ObjectData*> objects = objects_;
  objects_.clear();
  for (ObjectData* object : objects) object->Detach();
  // The frame holds its current context: dropping these breaks that cycle.
  browser_ = nullptr;
  frame_ = nullptr;
}

void ContextImpl::NoteScriptRun() {
  auto* frame = dynamic_cast<StandinFrame*>(frame_.get());
  StandinBrowser* page = frame ? frame->page() : nullptr;
  if (!page || !page->in_cache() || !process_) return;
  for (const auto& noted : process_->pages_to_evict) {
    if (noted.get() == page) return;
  }
  process_->pages_to_evict.push_back(page);
}

void ContextImpl::ResetHandles() {
  Invalidate();
  // The engine goes: a scope still open must not run page code now.
  static_cast<void>(microtasks_scope_.release());
  context_.Reset();
}

ContextImpl* ContextImpl::Find(v8::Local<v8::Context> context) {
  if (context.IsEmpty()) return nullptr;
  for (ContextImpl* impl : AllContexts()) {
    if (impl->context_ == context) return impl;
  }
  return nullptr;
}

ContextImpl* ContextImpl::Current() {
  if (EngineGone()) return nullptr;
  v8::Isolate* isolate = Isolate();
  if (!isolate->InContext()) return nullptr;
  v8::HandleScope scope(isolate);
  ContextImpl* context = Find(isolate->GetCurrentContext());
  return context && context->IsValid() ? context : nullptr;
}

}  // namespace v8rt
}  // namespace cef_standin

using cef_standin::v8rt::ContextImpl;

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() { return ContextImpl::Current(); }

CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
  if (cef_standin::v8rt::EngineGone()) return nullptr;
  v8::Isolate* isolate = cef_standin::v8rt::Isolate();
  if (!isolate->InContext()) return nullptr;
  v8::HandleScope scope(isolate);
  ContextImpl* context = ContextImpl::Find(isolate->GetEnteredOrMicrotaskContext());
  return context && context->IsValid() ? context : nullptr;
}

bool CefV8Context::InContext() { return ContextImpl::Current() != nullptr; }
