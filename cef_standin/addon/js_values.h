// Conversions between Node's JavaScript values and CEF values for the addon's methods.
#ifndef CEF_STANDIN_ADDON_JS_VALUES_H_
#define CEF_STANDIN_ADDON_JS_VALUES_H_

#include <v8.h>

#include <string>
#include <vector>

#include "include/cef_v8.h"
#include "include/cef_values.h"

namespace cef_standin {

// Strings, booleans, numbers (int when a 32-bit integer, else double), null/undefined
// (null), ArrayBuffers and views (binary), arrays (list), other objects (dictionary).
CefRefPtr<CefListValue> ListFromJs(v8::Local<v8::Context> context, v8::Local<v8::Array> array);
CefRefPtr<CefDictionaryValue> DictionaryFromJs(v8::Local<v8::Context> context,
                                               v8::Local<v8::Object> object);
v8::Local<v8::Value> ListToJs(v8::Isolate* isolate, CefRefPtr<CefListValue> list);
// A copy of a value from a runtime context into Node's context (see Renderer.eval).
v8::Local<v8::Value> CopyOut(v8::Isolate* isolate, v8::Local<v8::Context> target,
                             CefRefPtr<CefV8Value> value);
std::string Utf8(v8::Isolate* isolate, v8::Local<v8::Value> value);
v8::Local<v8::String> JsString(v8::Isolate* isolate, const std::string& utf8);
v8::Local<v8::Uint8Array> JsBytes(v8::Isolate* isolate, const std::vector<unsigned char>& bytes);

}  // namespace cef_standin

#endif  // CEF_STANDIN_ADDON_JS_VALUES_H_
