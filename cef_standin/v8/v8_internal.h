// The runtime's V8 objects on the isolate of the Node.js process that loads the addon.
//
// Object values belong to the context they were created in: releasing the context resets
// their handles and releases the handlers of its functions, which breaks the reference
// cycles between native handlers and script functions, as CEF does. Every V8 handle the
// runtime holds is registered, so the addon can reset all of them before the isolate
// goes away.
#ifndef CEF_STANDIN_V8_V8_INTERNAL_H_
#define CEF_STANDIN_V8_V8_INTERNAL_H_

#include <v8.h>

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

// Counts calls into script (evaluations and function calls from native code). When the
// outermost one returns, the microtask checkpoint runs, as it does in a renderer.
class ScriptCallScope {
 public:
  ScriptCallScope();
  ~ScriptCallScope();
  ScriptCallScope(const ScriptCallScope&) = delete;
  ScriptCallScope& operator=(const ScriptCallScope&) = delete;
};
// The microtask queue of a simulated process's contexts.
v8::MicrotaskQueue* QueueOf(const ProcessState* process);
// Runs the microtask checkpoint unless a call into script is in progress (end of a task).
void RunMicrotasksIfIdle();

class ValueImpl;
struct FunctionRecord;
struct ObjectRecord;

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

  // The runtime's own entering (not subject to fault injection); false when invalid.
  bool EnterUnchecked();
  // Makes the context invalid: its values lose their handles, its functions their handlers.
  void Invalidate();
  void ResetHandles() override;

  int id() const { return id_; }
  ProcessState* process() const { return process_; }
  v8::Local<v8::Context> Local() const;
  void AddValue(ValueImpl* value) { values_.insert(value); }
  void RemoveValue(ValueImpl* value) { values_.erase(value); }
  void AddFunction(FunctionRecord* record) { functions_.push_back(record); }
  void AddObject(ObjectRecord* record) { objects_.push_back(record); }
  FunctionRecord* FindFunction(v8::Local<v8::Value> function) const;
  ObjectRecord* FindObject(v8::Local<v8::Value> object) const;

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
  v8::Global<v8::Context> context_;
  std::set<ValueImpl*> values_;
  std::vector<FunctionRecord*> functions_;
  std::vector<ObjectRecord*> objects_;
  IMPLEMENT_REFCOUNTING(ContextImpl);
};

class ValueImpl : public CefV8Value, public HandleOwner {
 public:
  // |context| is nullptr for primitives.
  ValueImpl(v8::Local<v8::Value> value, ContextImpl* context);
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
  v8::Global<v8::Promise::Resolver> resolver_;
  CefRefPtr<ContextImpl> context_;
  CefRefPtr<CefV8Exception> last_exception_;
  CefRefPtr<CefV8ArrayBufferReleaseCallback> release_callback_;
  bool rethrow_ = false;
  bool user_created_ = false;
  IMPLEMENT_REFCOUNTING(ValueImpl);
};

// A function made by CreateFunction: lives as long as the V8 function; its handler is
// released when the context goes.
struct FunctionRecord {
  CefString name;
  CefRefPtr<CefV8Handler> handler;
  ContextImpl* context;
  v8::Global<v8::Function> function;
};

// An object made by CreateObject with an accessor or an interceptor.
struct ObjectRecord {
  CefRefPtr<CefV8Accessor> accessor;
  CefRefPtr<CefV8Interceptor> interceptor;
  ContextImpl* context;
  v8::Global<v8::Object> object;
};

// Wraps a V8 value; objects are attached to their creation context when it is the
// runtime's, otherwise to |fallback|.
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
