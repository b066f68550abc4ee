/*
 * Implements the frames and per-page browser objects of a simulated renderer. A frame copies each
 * outgoing message and appends it, tagged with the frame's identifier, to the shared
 * ProcessState's sent list. The main frame of a cached page holds its messages until
 * SendHeldMessages releases them in order. A frame's V8 context is fetched lazily through its
 * FrameHost. A browser holds its frames and each frame holds its browser; Close detaches every
 * frame, which breaks that reference cycle.
 */
#include "runtime/browser_frame.h"

#include <utility>

namespace cef_standin {

// A main frame always gets a null parent, whatever was passed in.
StandinFrame::StandinFrame(ProcessState* process, FrameHost* host,
                           CefRefPtr<StandinBrowser> browser, std::string identifier,
                           bool is_main, std::string url, CefRefPtr<StandinFrame> parent)
    : process_(process),
      host_(host),
      browser_(std::move(browser)),
      identifier_(std::move(identifier)),
      is_main_(is_main),
      url_(std::move(url)),
      parent_(is_main ? nullptr : parent) {}

void StandinFrame::ExecuteJavaScript(const CefString& code, const CefString& script_url,
                                     int start_line) {
  // A detached frame, or one without a host, has no context, so the script is skipped.
  CefRefPtr<CefV8Context> context = GetV8Context();
  if (!context) return;
  CefRefPtr<CefV8Value> retval;
  CefRefPtr<CefV8Exception> exception;
  // The result and any exception are discarded.
  context->Eval(code, script_url, start_line, retval, exception);
}

CefRefPtr<CefV8Context> StandinFrame::GetV8Context() {
  // The host is asked only when no context is held; this method does not store what the host
  // returns.
  if (!context_ && !detached_ && host_) return host_->CreateMainWorldContext(this);
  return context_;
}

CefRefPtr<CefBrowser> StandinFrame::GetBrowser() { return browser_.get(); }

void StandinFrame::SendProcessMessage(CefProcessId target_process,
                                      CefRefPtr<CefProcessMessage> message) {
  if (target_process != PID_BROWSER || !message || !process_) return;
  // The browser process sees the message as it was when sent.
  CefRefPtr<CefProcessMessage> snapshot =
      message->GetSharedMemoryRegion() ? message : message->Copy();
  if (detached_) {
    process_->Log("SendProcessMessage sent to detached frame " + identifier_ +
                  " will be ignored");
    return;
  }
  // Only a cached page's main frame holds messages; its sub-frames fall through and send at once.
  if (is_main_ && browser_ && browser_->in_cache()) {
    held_.push_back(snapshot);
    return;
  }
  process_->sent.push_back(SentMessage{identifier_, snapshot});
}

void StandinFrame::SendHeldMessages() {
  std::vector<CefRefPtr<CefProcessMessage>> held;
  // The swap leaves held_ empty, and the messages go out in the order they were held.
  held.swap(held_);
  for (auto& message : held) process_->sent.push_back(SentMessage{identifier_, message});
}

void StandinFrame::Detach() {
  if (detached_) return;
  detached_ = true;
  // Logs one line for each held message, so each is dropped just like a message sent after
  // detaching.
  for (size_t i = 0; i < held_.size(); ++i) {
    process_->Log("SendProcessMessage sent to detached frame " + identifier_ +
                  " will be ignored");
  }
  held_.clear();
  // Clearing parent and browser breaks the cycle: the browser holds its frames and each frame
  // holds its browser.
  context_ = nullptr;
  parent_ = nullptr;
  browser_ = nullptr;
}

CefRefPtr<CefFrame> StandinBrowser::GetFrameByIdentifier(const CefString& identifier) {
  const std::string wanted = identifier.ToString();
  for (const auto& frame : frames_) {
    if (frame->identifier() == wanted) return frame;
  }
  return nullptr;
}

CefRefPtr<CefFrame> StandinBrowser::GetFrameByName(const CefString& name) {
  // Frames have no names, so only the empty name matches, giving the main frame, or nullptr before
  // one is added.
  return name.empty() ? main_frame_ : nullptr;
}

void StandinBrowser::GetFrameIdentifiers(std::vector<CefString>& identifiers) {
  for (const auto& frame : frames_) identifiers.push_back(CefString(frame->identifier()));
}

void StandinBrowser::GetFrameNames(std::vector<CefString>& names) {
  // Adds one empty name per frame, matching GetName.
  for (size_t i = 0; i < frames_.size(); ++i) names.push_back(CefString());
}

void StandinBrowser::AddFrame(CefRefPtr<StandinFrame> frame, bool is_main) {
  // Duplicates are not checked: adding a frame twice counts it twice in GetFrameCount.
  frames_.push_back(frame);
  if (is_main) main_frame_ = frame;
}

void StandinBrowser::Close() {
  // The frames may hold the last references to this object.
  CefRefPtr<StandinBrowser> self(this);
  closed_ = true;
  // Held locally: detaching drops the frames' references to this object.
  std::vector<CefRefPtr<StandinFrame>> frames;
  frames.swap(frames_);
  main_frame_ = nullptr;
  // A second Close finds frames_ already empty and detaches nothing.
  for (auto& frame : frames) frame->Detach();
}

}  // namespace cef_standin
