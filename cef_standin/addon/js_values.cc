/*
 * Converts values both ways between V8 and CEF value containers. SetFromJs picks a CEF type for
 * one JavaScript value and recurses through ListFromJs and DictionaryFromJs for arrays and plain
 * objects. ValueToJs and ListToJs rebuild JavaScript values from CEF lists and dictionaries in the
 * isolate's current context. CopyOut moves a runtime value into another context, copying
 * ArrayBuffers byte for byte and sending other objects through JSON.
 */
#include "addon/js_values.h"

#include <cstring>

#include "v8/v8_internal.h"

namespace cef_standin {
namespace {

// The order of tests matters: IsInt32 precedes IsNumber, so 3 becomes an int and 3.5 a double, and
// arrays are caught before the general object test. Functions, null, undefined and anything
// unmatched are stored as null.
bool SetFromJs(v8::Local<v8::Context> context, v8::Local<v8::Value> value,
               CefRefPtr<CefListValue> list, size_t index) {
  if (value->IsString()) return list->SetString(index, v8rt::FromV8String(value));
  if (value->IsBoolean()) return list->SetBool(index, value->IsTrue());
  if (value->IsInt32()) return list->SetInt(index, value.As<v8::Int32>()->Value());
  if (value->IsNumber()) return list->SetDouble(index, value.As<v8::Number>()->Value());
  if (value->IsArrayBuffer()) {
    auto buffer = value.As<v8::ArrayBuffer>();
    return list->SetBinary(index, CefBinaryValue::Create(buffer->Data(), buffer->ByteLength()));
  }
  // CopyContents copies only the view's own window; a Uint8Array of length 4 at offset 8 gives 4
  // bytes, not the whole buffer.
  if (value->IsArrayBufferView()) {
    auto view = value.As<v8::ArrayBufferView>();
    std::vector<unsigned char> bytes(view->ByteLength());
    view->CopyContents(bytes.data(), bytes.size());
    return list->SetBinary(index, CefBinaryValue::Create(bytes.data(), bytes.size()));
  }
  if (value->IsArray()) return list->SetList(index, ListFromJs(context, value.As<v8::Array>()));
  if (value->IsObject() && !value->IsFunction()) {
    return list->SetDictionary(index, DictionaryFromJs(context, value.As<v8::Object>()));
  }
  return list->SetNull(index);
}

}  // namespace

CefRefPtr<CefListValue> ListFromJs(v8::Local<v8::Context> context, v8::Local<v8::Array> array) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    // An element whose read throws becomes undefined, stored as null, so the list keeps the
    // array's length and indexes.
    if (!array->Get(context, i).ToLocal(&element)) element = v8::Undefined(context->GetIsolate());
    SetFromJs(context, element, list, i);
  }
  return list;
}

CefRefPtr<CefDictionaryValue> DictionaryFromJs(v8::Local<v8::Context> context,
                                               v8::Local<v8::Object> object) {
  CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
  v8::Local<v8::Array> keys;
  // If the own property names cannot be read, the dictionary comes back empty instead of failing.
  if (!object->GetOwnPropertyNames(context).ToLocal(&keys)) return dict;
  for (uint32_t i = 0; i < keys->Length(); ++i) {
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> value;
    // Entries whose key or value cannot be read are skipped, so the dictionary may hold fewer
    // entries than there are keys.
    if (!keys->Get(context, i).ToLocal(&key) || !object->Get(context, key).ToLocal(&value)) {
      continue;
    }
    // One-element list as a scratch slot: one conversion routine serves both containers.
    CefRefPtr<CefListValue> slot = CefListValue::Create();
    SetFromJs(context, value, slot, 0);
    v8::Local<v8::String> key_text;
    // Keys are stringified; an index key 0 becomes "0".
    if (!key->ToString(context).ToLocal(&key_text)) continue;
    dict->SetValue(v8rt::FromV8String(key_text), slot->GetValue(0));
  }
  return dict;
}

// Declared ahead because ListToJs and ValueToJs call each other.
v8::Local<v8::Value> ValueToJs(v8::Isolate* isolate, CefRefPtr<CefValue> value);

v8::Local<v8::Value> ListToJs(v8::Isolate* isolate, CefRefPtr<CefListValue> list) {
  // Elements are set in the isolate's current context, so the caller must already be inside one.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(list->GetSize()));
  for (size_t i = 0; i < list->GetSize(); ++i) {
    array->Set(context, static_cast<uint32_t>(i), ValueToJs(isolate, list->GetValue(i))).Check();
  }
  return array;
}

v8::Local<v8::Value> ValueToJs(v8::Isolate* isolate, CefRefPtr<CefValue> value) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  switch (value->GetType()) {
    case VTYPE_BOOL:
      return v8::Boolean::New(isolate, value->GetBool());
    case VTYPE_INT:
      return v8::Integer::New(isolate, value->GetInt());
    case VTYPE_DOUBLE:
      return v8::Number::New(isolate, value->GetDouble());
    case VTYPE_STRING:
      return v8rt::ToV8String(value->GetString());
    case VTYPE_BINARY: {
      CefRefPtr<CefBinaryValue> binary = value->GetBinary();
      const auto* data = static_cast<const unsigned char*>(binary->GetRawData());
      // Binary values come back as a Uint8Array over a fresh copy of the bytes.
      return JsBytes(isolate, std::vector<unsigned char>(data, data + binary->GetSize()));
    }
    case VTYPE_LIST:
      return ListToJs(isolate, value->GetList());
    case VTYPE_DICTIONARY: {
      v8::Local<v8::Object> object = v8::Object::New(isolate);
      CefRefPtr<CefDictionaryValue> dict = value->GetDictionary();
      CefDictionaryValue::KeyList keys;
      dict->GetKeys(keys);
      for (const CefString& key : keys) {
        object->Set(context, v8rt::ToV8String(key), ValueToJs(isolate, dict->GetValue(key)))
            .Check();
      }
      return object;
    }
    // Null and any other type become JavaScript null.
    default:
      return v8::Null(isolate);
  }
}

v8::Local<v8::Value> CopyOut(v8::Isolate* isolate, v8::Local<v8::Context> target,
                             CefRefPtr<CefV8Value> value) {
  // A missing or invalidated value gives undefined rather than an error.
  if (!value || !value->IsValid()) return v8::Undefined(isolate);
  v8::Local<v8::Value> local = v8rt::Unwrap(value);
  if (!local->IsObject()) return local;  // primitives belong to no context
  // A new buffer is made so the result shares no memory with the source context.
  if (local->IsArrayBuffer()) {
    auto source = local.As<v8::ArrayBuffer>();
    v8::Local<v8::ArrayBuffer> copy = v8::ArrayBuffer::New(isolate, source->ByteLength());
    if (source->ByteLength()) std::memcpy(copy->Data(), source->Data(), source->ByteLength());
    return copy;
  }
  // Other objects travel as JSON; what JSON cannot express comes out as undefined.
  auto* impl = dynamic_cast<v8rt::ValueImpl*>(value.get());
  // Stringify runs in the value's own context when it is known, else the target; parsing in the
  // target makes the result an object of that context.
  v8::Local<v8::Context> source_context =
      impl && impl->context() ? impl->context()->Local() : target;
  // Exceptions from Stringify or Parse, such as a throwing toJSON, are swallowed here and reported
  // as undefined.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::String> json;
  v8::Local<v8::Value> parsed;
  {
    v8::Context::Scope scope(source_context);
    if (!v8::JSON::Stringify(source_context, local).ToLocal(&json)) return v8::Undefined(isolate);
  }
  // Stringify can yield undefined instead of a string for values JSON cannot express; that and a
  // failed parse both become undefined.
  if (!json->IsString() || !v8::JSON::Parse(target, json).ToLocal(&parsed)) {
    return v8::Undefined(isolate);
  }
  return parsed;
}

std::string Utf8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  // A failed conversion leaves *text null and gives an empty string; passing the length keeps
  // embedded NUL bytes.
  return *text ? std::string(*text, static_cast<size_t>(text.length())) : std::string();
}

v8::Local<v8::String> JsString(v8::Isolate*, const std::string& utf8) {
  return v8rt::ToV8String(CefString(utf8));
}

v8::Local<v8::Uint8Array> JsBytes(v8::Isolate* isolate, const std::vector<unsigned char>& bytes) {
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, bytes.size());
  // The copy is skipped for empty input; the view always spans the whole new buffer.
  if (!bytes.empty()) std::memcpy(buffer->Data(), bytes.data(), bytes.size());
  return v8::Uint8Array::New(buffer, 0, bytes.size());
}

}  // namespace cef_standin
