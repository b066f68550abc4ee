#include "runtime/browser_frame.h"

namespace cef_standin {

StandinFrame::StandinFrame(ProcessState* process, FrameHost* host, StandinBrowser* browser,
                           std::string identifier, bool is_main, std::string url,
                           CefRefPtr<StandinFrame> parent)
    : process_(process),
      host_(host),
      browser_(browser),
      identifier_(std::move(identifier)),
      is_main_(is_main),
      url_(std::move(url)),
      parent_(is_main ? nullptr : parent) {}

void StandinFrame::ExecuteJavaScript(const CefString& code, const CefString& script_url,
                                     int start_line) {
  CefRefPtr<CefV8Context> context = GetV8Context();
  if (!context) return;
  CefRefPtr<CefV8Value> retval;
  CefRefPtr<CefV8Exception> exception;
  context->Eval(code, script_url, start_line, retval, exception);
}

CefRefPtr<CefV8Context> StandinFrame::GetV8Context() {
  if (!context_ && !detached_ && host_) return host_->CreateMainWorldContext(this);
  return context_;
}

void StandinFrame::Detach() {
  detached_ = true;
  context_ = nullptr;
  parent_ = nullptr;
}

CefRefPtr<CefBrowser> StandinFrame::GetBrowser() { return browser_; }

void StandinFrame::SendProcessMessage(CefProcessId target_process,
                                      CefRefPtr<CefProcessMessage> message) {
  if (target_process != PID_BROWSER || !message || !process_) return;
  // The browser process sees the message as it was when sent.
  CefRefPtr<CefProcessMessage> snapshot = message->GetSharedMemoryRegion() ? message : message->Copy();
  process_->sent.push_back(SentMessage{identifier_, snapshot});
}

CefRefPtr<CefFrame> StandinBrowser::GetFrameByIdentifier(const CefString& identifier) {
  const std::string wanted = identifier.ToString();
  for (const auto& frame : frames_) {
    if (frame->identifier() == wanted) return frame;
  }
  return nullptr;
}

CefRefPtr<CefFrame> StandinBrowser::GetFrameByName(const CefString& name) {
  return name.empty() ? main_frame_ : nullptr;
}

void StandinBrowser::GetFrameIdentifiers(std::vector<CefString>& identifiers) {
  for (const auto& frame : frames_) identifiers.push_back(CefString(frame->identifier()));
}

void StandinBrowser::GetFrameNames(std::vector<CefString>& names) {
  for (size_t i = 0; i < frames_.size(); ++i) names.push_back(CefString());
}

void StandinBrowser::AddFrame(CefRefPtr<StandinFrame> frame, bool is_main) {
  frames_.push_back(frame);
  if (is_main) main_frame_ = frame;
}

void StandinBrowser::RemoveFrame(StandinFrame* frame) {
  for (auto it = frames_.begin(); it != frames_.end(); ++it) {
    if (it->get() == frame) {
      frames_.erase(it);
      break;
    }
  }
  if (main_frame_.get() == frame) main_frame_ = nullptr;
}

void StandinBrowser::Close() {
  for (auto& frame : frames_) frame->Detach();
  frames_.clear();
  main_frame_ = nullptr;
}

}  // namespace cef_standin
