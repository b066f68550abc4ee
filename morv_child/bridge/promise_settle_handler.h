// The two functions ("__zelThen", "__zelCatch") attached to the promise a page's
// `onRequest` handler returned: whichever runs first answers the host's request.
#ifndef MORV_CHILD_BRIDGE_PROMISE_SETTLE_HANDLER_H_
#define MORV_CHILD_BRIDGE_PROMISE_SETTLE_HANDLER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "include/cef_v8.h"

class ChildApp;

class PromiseSettleHandler : public CefV8Handler {
 public:
  // The then/catch pair of one request shares `answered`; `bridge` names the installation
  // the request was delivered to and `token` the queued request message the pair answers.
  PromiseSettleHandler(ChildApp* app, uint64_t bridge, uint32_t request_id, std::string channel,
                       bool is_catch, uint64_t token, std::shared_ptr<bool> answered);
  PromiseSettleHandler(const PromiseSettleHandler&) = delete;
  PromiseSettleHandler& operator=(const PromiseSettleHandler&) = delete;

  // CefV8Handler
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
               CefString& exception) override;

 private:
  ~PromiseSettleHandler() override = default;

  ChildApp* app_;  // the per-process object, which outlives every V8 context
  uint64_t bridge_;
  uint32_t request_id_;
  std::string channel_;
  bool is_catch_;
  uint64_t token_;
  std::shared_ptr<bool> answered_;

  IMPLEMENT_REFCOUNTING(PromiseSettleHandler);
};

#endif  // MORV_CHILD_BRIDGE_PROMISE_SETTLE_HANDLER_H_
