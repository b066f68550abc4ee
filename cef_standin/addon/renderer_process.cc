#include "addon/renderer_process.h"

#include "addon/app_factory.h"
#include "runtime/values_access.h"

namespace cef_standin {

RendererProcess::RendererProcess() : app_(CreateRendererApp()) {
  ScopedCurrentProcess current(&state_);
  handler_ = app_->GetRenderProcessHandler();
}

RendererProcess::~RendererProcess() { Dispose(); }

int RendererProcess::ExecuteProcess(const std::vector<std::string>& args) {
  ScopedCurrentProcess current(&state_);
  std::vector<std::string> storage = args;
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  CefMainArgs main_args(static_cast<int>(storage.size()), argv.data());
  return CefExecuteProcess(main_args, app_, nullptr);
}

int RendererProcess::CreateBrowser(CefRefPtr<CefDictionaryValue> extra_info) {
  ScopedCurrentProcess current(&state_);
  const int id = next_browser_id_++;
  CefRefPtr<StandinBrowser> browser = new StandinBrowser(id);
  browsers_[id] = browser;
  if (extra_info) MarkReadOnly(extra_info);
  if (handler_) handler_->OnBrowserCreated(browser, extra_info);
  v8rt::RunMicrotasksIfIdle();
  return id;
}

int RendererProcess::CreateFrame(int browser_id, bool is_main, const std::string& url) {
  auto browser = browsers_.find(browser_id);
  if (browser == browsers_.end()) return 0;
  const int id = next_frame_id_++;
  CefRefPtr<StandinFrame> frame =
      new StandinFrame(&state_, browser->second.get(), std::to_string(id), is_main, url);
  browser->second->AddFrame(frame, is_main);
  frames_[id] = FrameEntry{frame, browser->second};
  return id;
}

bool RendererProcess::SetUrl(int frame_id, const std::string& url) {
  auto frame = frames_.find(frame_id);
  if (frame == frames_.end()) return false;
  frame->second.frame->set_url(url);
  return true;
}

int RendererProcess::CreateContext(int frame_id) {
  auto entry = frames_.find(frame_id);
  if (entry == frames_.end()) return 0;
  ScopedCurrentProcess current(&state_);
  const FrameEntry& frame = entry->second;
  CefRefPtr<v8rt::ContextImpl> context = v8rt::CreateContext(&state_, frame.browser, frame.frame);
  contexts_[context->id()] = ContextEntry{context, frame_id};
  frame.frame->set_context(context);
  // Blink announces a new context with that context entered.
  context->EnterUnchecked();
  if (handler_) handler_->OnContextCreated(frame.browser, frame.frame, context);
  context->Exit();
  v8rt::RunMicrotasksIfIdle();
  return context->id();
}

bool RendererProcess::ReleaseContext(int context_id) {
  auto entry = contexts_.find(context_id);
  if (entry == contexts_.end() || !entry->second.context->IsValid()) return false;
  ScopedCurrentProcess current(&state_);
  CefRefPtr<v8rt::ContextImpl> context = entry->second.context;
  const FrameEntry& frame = frames_[entry->second.frame_id];
  context->EnterUnchecked();
  if (handler_) handler_->OnContextReleased(frame.browser, frame.frame, context);
  context->Exit();
  if (frame.frame->GetV8Context() == context) frame.frame->set_context(nullptr);
  context->Invalidate();
  v8rt::RunMicrotasksIfIdle();
  return true;
}

bool RendererProcess::InvalidateContext(int context_id) {
  auto entry = contexts_.find(context_id);
  if (entry == contexts_.end()) return false;
  entry->second.context->Invalidate();
  return true;
}

CefRefPtr<v8rt::ContextImpl> RendererProcess::FindContext(int context_id) const {
  auto entry = contexts_.find(context_id);
  return entry == contexts_.end() ? nullptr : entry->second.context;
}

bool RendererProcess::DeliverMessage(int frame_id, CefRefPtr<CefProcessMessage> message,
                                     bool* known_frame) {
  auto entry = frames_.find(frame_id);
  *known_frame = entry != frames_.end();
  if (!*known_frame || !handler_) return false;
  ScopedCurrentProcess current(&state_);
  const bool handled = handler_->OnProcessMessageReceived(entry->second.browser,
                                                          entry->second.frame, PID_BROWSER,
                                                          message);
  // The end of the task: pending promise reactions run now, as in a renderer.
  v8rt::RunMicrotasksIfIdle();
  return handled;
}

int RendererProcess::PrepareRegion(CefRefPtr<CefSharedMemoryRegion> region) {
  prepared_regions_.push_back(region);
  return static_cast<int>(prepared_regions_.size());
}

CefRefPtr<CefSharedMemoryRegion> RendererProcess::PreparedRegion(int region_id) const {
  if (region_id < 1 || static_cast<size_t>(region_id) > prepared_regions_.size()) return nullptr;
  return prepared_regions_[static_cast<size_t>(region_id) - 1];
}

std::vector<int> RendererProcess::BrowserIds() const {
  std::vector<int> ids;
  for (const auto& entry : browsers_) ids.push_back(entry.first);
  return ids;
}

std::vector<int> RendererProcess::ContextsOf(int frame_id) const {
  std::vector<int> ids;
  for (const auto& entry : contexts_) {
    if (entry.second.frame_id == frame_id) ids.push_back(entry.first);
  }
  return ids;
}

void RendererProcess::Dispose() {
  if (!app_) return;
  ScopedCurrentProcess current(&state_);
  for (auto& entry : contexts_) entry.second.context->Invalidate();
  for (auto& entry : browsers_) entry.second->Close();
  handler_ = nullptr;
  app_ = nullptr;
  contexts_.clear();
  frames_.clear();
  browsers_.clear();
  prepared_regions_.clear();
  state_.sent.clear();
}

}  // namespace cef_standin
