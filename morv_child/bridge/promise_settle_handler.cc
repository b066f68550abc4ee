#include "morv_child/bridge/promise_settle_handler.h"

#include <utility>

#include "morv_child/bridge/bridge_rules.h"
#include "morv_child/child_app.h"

PromiseSettleHandler::PromiseSettleHandler(ChildApp* app, uint64_t bridge, uint32_t request_id,
                                           std::string channel, bool is_catch, uint64_t token,
                                           std::shared_ptr<bool> answered)
    : app_(app),
      bridge_(bridge),
      request_id_(request_id),
      channel_(std::move(channel)),
      is_catch_(is_catch),
      token_(token),
      answered_(std::move(answered)) {}

bool PromiseSettleHandler::Execute(const CefString& /*name*/, CefRefPtr<CefV8Value> /*object*/,
                                   const CefV8ValueList& arguments,
                                   CefRefPtr<CefV8Value>& /*retval*/,
                                   CefString& /*exception*/) {
  SettleArgument argument;
  if (!arguments.empty() && arguments[0]) {
    const CefRefPtr<CefV8Value>& value = arguments[0];
    if (value->IsString()) {
      argument.is_string = true;
      argument.text = value->GetStringValue().ToString();
    } else if (is_catch_ && value->IsObject()) {
      // Reading "message" may run a getter of the page; the answer step looks the
      // queue up afterwards.
      CefRefPtr<CefV8Value> message = value->GetValue("message");
      if (message && message->IsString()) {
        argument.message_string = true;
        argument.text = message->GetStringValue().ToString();
      }
    }
  }
  // Held locally: page code run by the drain may drop the functions holding this object.
  const std::shared_ptr<bool> answered = answered_;
  const std::string channel = channel_;
  app_->AnswerSettledRequest(bridge_, channel, token_, request_id_,
                             SettleAnswerFor(is_catch_, argument), answered.get());
  return true;
}
