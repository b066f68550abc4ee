// The V8 entry points where no JavaScript engine runs (the Windows build): no renderer
// runs there, so there is never a context and no value can be created.
#include "include/cef_v8.h"

// Each context query reports that no context exists, so callers get nullptr or false and must
// treat that as the normal result here.
CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() { return nullptr; }
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() { return nullptr; }
bool CefV8Context::InContext() { return false; }

// Every factory returns nullptr whatever its arguments, so each result must be checked before use;
// the parameters are unnamed because none is read.
CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateNull() { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool) { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t) { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32_t) { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double) { return nullptr; }
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString&) { return nullptr; }
// The accessor and interceptor are ignored; no object is built.
CefRefPtr<CefV8Value> CefV8Value::CreateObject(CefRefPtr<CefV8Accessor>,
                                               CefRefPtr<CefV8Interceptor>) {
  return nullptr;
}
CefRefPtr<CefV8Value> CefV8Value::CreateArray(int) { return nullptr; }
// The buffer is not adopted and this function never invokes the release callback.
CefRefPtr<CefV8Value> CefV8Value::CreateArrayBuffer(void*, size_t,
                                                    CefRefPtr<CefV8ArrayBufferReleaseCallback>) {
  return nullptr;
}
CefRefPtr<CefV8Value> CefV8Value::CreateArrayBufferWithCopy(void*, size_t) { return nullptr; }
// The handler is never attached, so script can never call it.
CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString&, CefRefPtr<CefV8Handler>) {
  return nullptr;
}
CefRefPtr<CefV8Value> CefV8Value::CreatePromise() { return nullptr; }

// No stack trace exists here, whatever frame limit is asked for.
CefRefPtr<CefV8StackTrace> CefV8StackTrace::GetCurrent(int) { return nullptr; }
