// The runtime's V8 objects on the isolate of the Node.js process that loads the addon.
//
// Object values belong to the context they were created in: releasing the context resets
// their handles and drops the accessors and interceptors of its objects, which breaks the
// reference cycles between native code and script, as CEF does. A function made by
// CreateFunction keeps its handler until V8 collects the function, as in CEF: a call
// after the context's release still reaches the handler. Every V8 handle the runtime
// holds is registered, so the addon can reset all of them before the isolate goes away.
#ifndef CEF_STANDIN_V8_V8_INTERNAL_H_
#define CEF_STANDIN_V8_V8_INTERNAL_H_

#include <v8.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_v8.h"
#include "runtime/process_state.h"

namespace cef_standin {
namespace v8rt {

// Something that holds V8 handles and can drop them.
class HandleOwner {
 public:
  HandleOwner();
  virtual ~HandleOwner();
  HandleOwner(const HandleOwner&) = delete;
  HandleOwner& operator=(const HandleOwner&) = delete;
  virtual void ResetHandles() = 0;
};

// Resets every handle the runtime holds; afterwards the engine counts as gone and the
// runtime makes no further V8 call.
void ShutDownEngine();
bool EngineGone();

v8::Isolate* Isolate();

// Microtasks run as in a renderer, whose queues have V8's scoped policy: every call into
// script from native code (an evaluation, ExecuteFunctionWithContext) opens a microtask
// scope, and so does CefV8Context::Enter on its first entry; the pending reactions run
// when the outermost open scope closes (the end of that call, or the Exit that balances
// the first Enter), never while an outer one is open. The end of a task runs them too.
//
// The microtask queue of a simulated process's contexts, one per process as each
// renderer has its own.
v8::MicrotaskQueue* QueueOf(const ProcessState* process);
// The end of a task of |process|: its pending reactions run unless a scope is open (the
// task was entered from inside script) or they are already running.
void RunMicrotasksAtEndOfTask(const ProcessState* process);

class ValueImpl;
class ObjectData;

class ContextImpl : public CefV8Context, public HandleOwner {
 public:
  ContextImpl(ProcessState* process, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
              int id);
  ~ContextImpl() override;

  // CefV8Context
  bool IsValid() override { return valid_; }
  // Like CEF, a released context no longer names its browser and frame.
  CefRefPtr<CefBrowser> GetBrowser() override { return valid_ ? browser_ : nullptr; }
  CefRefPtr<CefFrame> GetFrame() override { return valid_ ? frame_ : nullptr; }
  CefRefPtr<CefV8Value> GetGlobal() override;
  bool Enter() override;
  bool Exit() override;
  bool IsSame(CefRefPtr<CefV8Context> that) override { return that.get() == this; }
  bool Eval(const CefString& code, const CefString& script_url, int start_line,
            CefRefPtr<CefV8Value>& retval, CefRefPtr<CefV8Exception>& exception) override;

  // Makes the context invalid: its values lose their handles, its objects their
  // accessors and interceptors. Functions keep their handlers.
  void Invalidate();
  // Page code of this context is about to run: if its page is in the back-forward cache,
  // the page is to be evicted at the end of the task, as Chromium evicts it.
  void NoteScriptRun();
  void ResetHandles() override;

  int id() const { return id_; }
  ProcessState* process() const { return process_; }
  v8::Local<v8::Context> Local() const;
  void AddValue(ValueImpl* value) { values_.insert(value); }
  void RemoveValue(ValueImpl* value) { values_.erase(value); }
  // Objects with native accessors or interceptors; one leaves the set when V8 collects it.
  void AddObject(ObjectData* object) { objects_.insert(object); }
  void RemoveObject(ObjectData* object) { objects_.erase(object); }

  // The context a V8 context belongs to; nullptr for one that is not the runtime's.
  static ContextImpl* Find(v8::Local<v8::Context> context);
  // The runtime context the isolate is currently in, if valid.
  static ContextImpl* Current();

 private:
  ProcessState* process_;
  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefFrame> frame_;
  int id_;
  bool valid_ = true;
  int enter_count_ = 0;
  // Opened by the first Enter, closed by the Exit that balances it.
  std::unique_ptr<v8::MicrotasksScope> microtasks_scope_;
  v8::Global<v8::Context> context_;
  std::set<ValueImpl*> values_;
  std::set<ObjectData*> objects_;
  IMPLEMENT_REFCOUNTING(ContextImpl);
};

class ValueImpl : public CefV8Value, public HandleOwner {
 public:
  // |context| is nullptr for primitives.
  ValueImpl(v8::Local<v8::Value> value, ContextImpl* context);
  // A string value holds its text itself, as CEF's does, and no V8 handle: every use of
  // it in V8 makes a new V8 string of it.
  explicit ValueImpl(CefString text);
  ~ValueImpl() override;

  bool IsValid() override;
  bool IsUndefined() override;
  bool IsNull() override;
  bool IsBool() override;
  bool IsInt() override;
  bool IsUInt() override;
  bool IsDouble() override;
  bool IsDate() override;
  bool IsString() override;
  bool IsObject() override;
  bool IsArray() override;
  bool IsArrayBuffer() override;
  bool IsFunction() override;
  bool IsPromise() override;
  bool IsSame(CefRefPtr<CefV8Value> that) override;
  bool GetBoolValue() override;
  int32_t GetIntValue() override;
  uint32_t GetUIntValue() override;
  double GetDoubleValue() override;
  CefString GetStringValue() override;
  bool IsUserCreated() override { return user_created_; }
  bool HasException() override { return last_exception_ != nullptr; }
  CefRefPtr<CefV8Exception> GetException() override { return last_exception_; }
  bool ClearException() override;
  bool WillRethrowExceptions() override { return rethrow_; }
  bool SetRethrowExceptions(bool rethrow) override;
  bool HasValue(const CefString& key) override;
  bool HasValue(int index) override;
  bool DeleteValue(const CefString& key) override;
  bool DeleteValue(int index) override;
  CefRefPtr<CefV8Value> GetValue(const CefString& key) override;
  CefRefPtr<CefV8Value> GetValue(int index) override;
  bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value,
                PropertyAttribute attribute) override;
  bool SetValue(int index, CefRefPtr<CefV8Value> value) override;
  bool SetValue(const CefString& key, PropertyAttribute attribute) override;
  bool GetKeys(std::vector<CefString>& keys) override;
  int GetArrayLength() override;
  CefRefPtr<CefV8ArrayBufferReleaseCallback> GetArrayBufferReleaseCallback() override {
    return release_callback_;
  }
  bool NeuterArrayBuffer() override;
  size_t GetArrayBufferByteLength() override;
  void* GetArrayBufferData() override;
  CefString GetFunctionName() override;
  CefRefPtr<CefV8Handler> GetFunctionHandler() override;
  CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object,
                                        const CefV8ValueList& arguments) override;
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                   CefRefPtr<CefV8Value> object,
                                                   const CefV8ValueList& arguments) override;
  bool ResolvePromise(CefRefPtr<CefV8Value> arg) override;
  bool RejectPromise(const CefString& errorMsg) override;

  void ResetHandles() override;
  // Drops the handle because the owning context went away.
  void Invalidate();

  v8::Local<v8::Value> Local() const;
  ContextImpl* context() const { return context_.get(); }
  void set_user_created() { user_created_ = true; }
  void set_resolver(v8::Local<v8::Promise::Resolver> resolver);
  void set_release_callback(CefRefPtr<CefV8ArrayBufferReleaseCallback> callback) {
    release_callback_ = callback;
  }

 private:
  // The object behind the value, entered context scope, and a TryCatch whose outcome is
  // recorded as this value's exception.
  class ObjectCall;

  v8::Global<v8::Value> handle_;
  bool is_string_ = false;
  CefString string_value_;
  v8::Global<v8::Promise::Resolver> resolver_;
  CefRefPtr<ContextImpl> context_;
  CefRefPtr<CefV8Exception> last_exception_;
  CefRefPtr<CefV8ArrayBufferReleaseCallback> release_callback_;
  bool rethrow_ = false;
  bool user_created_ = false;
  IMPLEMENT_REFCOUNTING(ValueImpl);
};

// The native side of an object made by CreateObject with an accessor or an interceptor.
// It lives as long as the V8 object; the accessor and the interceptor go when the
// context is released (the object then behaves as a plain one). Found from the object
// itself, never through a list that could outlive it.
class ObjectData : public HandleOwner {
 public:
  // Data for an object about to be made in |context|; Watch attaches it to the object,
  // Discard drops it when the object could not be made.
  static ObjectData* New(ContextImpl* context, CefRefPtr<CefV8Accessor> accessor,
                         CefRefPtr<CefV8Interceptor> interceptor);
  bool Watch(v8::Local<v8::Object> object);
  void Discard();
  // The data attached to |object|, if any.
  static ObjectData* Of(v8::Local<v8::Context> context, v8::Local<v8::Value> object);

  CefRefPtr<CefV8Accessor> accessor() const { return accessor_; }
  CefRefPtr<CefV8Interceptor> interceptor() const { return interceptor_; }
  // nullptr once the context was released.
  ContextImpl* context() const { return context_; }
  // The context is going: drops the native side.
  void Detach();
  void ResetHandles() override;

 private:
  ObjectData(ContextImpl* context, CefRefPtr<CefV8Accessor> accessor,
             CefRefPtr<CefV8Interceptor> interceptor);
  ~ObjectData() override;
  static void OnCollected(const v8::WeakCallbackInfo<ObjectData>& info);

  ContextImpl* context_;
  CefRefPtr<CefV8Accessor> accessor_;
  CefRefPtr<CefV8Interceptor> interceptor_;
  v8::Global<v8::Object> object_;
  bool collected_ = false;
};

// Functions and objects whose native data V8 has not collected yet, the CefV8Value objects,
// the UTF-16 units that live string values hold, the context objects and the V8 contexts
// that V8 has not collected yet, in every process: what the runtime's own tests read to
// see that collected ones leave nothing behind, that strings cross as copies and that a
// released context can be collected.
struct LiveData {
  size_t functions;
  size_t objects;
  size_t values;
  size_t string_units;
  size_t contexts;
  size_t v8_contexts;
};
LiveData CountLiveData();
// The context objects and the V8 contexts not yet collected of one process.
struct LiveContextCount {
  size_t contexts;
  size_t v8_contexts;
};
LiveContextCount CountLiveContexts(const ProcessState* process);
size_t LiveValues();
size_t LiveStringUnits();
size_t LiveContexts();
size_t LiveV8Contexts();

// The native side of a function made by CreateFunction (function data, hidden in the
// function) for the handler lookup of CefV8Value::GetFunctionHandler.
CefRefPtr<CefV8Handler> HandlerOfFunction(v8::Local<v8::Context> context,
                                          v8::Local<v8::Value> function);

// Wraps a V8 value as CEF does: a string's text is copied into the value; objects are
// attached to their creation context when it is the runtime's, otherwise to |fallback|.
CefRefPtr<CefV8Value> Wrap(v8::Local<v8::Value> value, ContextImpl* fallback);
// The V8 value of a CefV8Value; undefined for nullptr or an invalid value.
v8::Local<v8::Value> Unwrap(CefRefPtr<CefV8Value> value);
v8::Local<v8::String> ToV8String(const CefString& text);
CefString FromV8String(v8::Local<v8::Value> value);
CefRefPtr<CefV8Exception> MakeException(v8::Local<v8::Context> context,
                                        v8::Local<v8::Message> message);

// Creates a runtime context for a frame (the runtime's own work, never fault-injected).
CefRefPtr<ContextImpl> CreateContext(ProcessState* process, CefRefPtr<CefBrowser> browser,
                                     CefRefPtr<CefFrame> frame);

}  // namespace v8rt
}  // namespace cef_standin

#endif  // CEF_STANDIN_V8_V8_INTERNAL_H_
