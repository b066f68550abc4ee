// CefV8Exception from V8's message of a caught exception.
#include "v8/v8_internal.h"

namespace cef_standin {
namespace v8rt {
namespace {

// Copies each field of the message when it is made. The getters return only these copies, so the
// exception stays readable after the V8 message and its context are gone.
class ExceptionImpl : public CefV8Exception {
 public:
  CefString message;
  CefString source_line;
  CefString resource_name;
  int line_number = 0;
  int start_position = 0;
  int end_position = 0;
  int start_column = 0;
  int end_column = 0;

  CefString GetMessage() override { return message; }
  CefString GetSourceLine() override { return source_line; }
  CefString GetScriptResourceName() override { return resource_name; }
  int GetLineNumber() override { return line_number; }
  int GetStartPosition() override { return start_position; }
  int GetEndPosition() override { return end_position; }
  int GetStartColumn() override { return start_column; }
  int GetEndColumn() override { return end_column; }

 private:
  IMPLEMENT_REFCOUNTING(ExceptionImpl);
};

}  // namespace

CefRefPtr<CefV8Exception> MakeException(v8::Local<v8::Context> context,
                                        v8::Local<v8::Message> message) {
  CefRefPtr<ExceptionImpl> exception = new ExceptionImpl();
  // An empty message still gives an exception, never nullptr. Its strings are then empty and its
  // numbers all zero.
  if (message.IsEmpty()) return exception;
  exception->message = FromV8String(message->Get());
  v8::Local<v8::String> source_line;
  // V8 may not give a source line; the field then stays empty and the rest is still filled in.
  if (message->GetSourceLine(context).ToLocal(&source_line)) {
    exception->source_line = FromV8String(source_line);
  }
  exception->resource_name = FromV8String(message->GetScriptResourceName());
  // V8 may fail to give a line or a column. A failed lookup is stored as 0, the same value as an
  // unset field.
  exception->line_number = message->GetLineNumber(context).FromMaybe(0);
  exception->start_position = message->GetStartPosition();
  exception->end_position = message->GetEndPosition();
  exception->start_column = message->GetStartColumn(context).FromMaybe(0);
  exception->end_column = message->GetEndColumn(context).FromMaybe(0);
  return exception;
}

}  // namespace v8rt
}  // namespace cef_standin
