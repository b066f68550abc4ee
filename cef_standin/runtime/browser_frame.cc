#include "runtime/browser_frame.h"

namespace cef_standin {

StandinFrame::StandinFrame(ProcessState* process, StandinBrowser* browser,
                           std::string identifier, bool is_main, std::string url)
    : process_(process),
      browser_(browser),
      identifier_(std::move(identifier)),
      is_main_(is_main),
      url_(std::move(url)) {}

void StandinFrame::ExecuteJavaScript(const CefString& code, const CefString& script_url,
                                     int start_line) {
  if (!context_) return;
  CefRefPtr<CefV8Value> retval;
  CefRefPtr<CefV8Exception> exception;
  context_->Eval(code, script_url, start_line, retval, exception);
}

CefRefPtr<CefFrame> StandinFrame::GetParent() {
  return is_main_ ? nullptr : browser_->GetMainFrame();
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

void StandinBrowser::Close() {
  for (auto& frame : frames_) frame->set_context(nullptr);
  frames_.clear();
  main_frame_ = nullptr;
}

}  // namespace cef_standin
