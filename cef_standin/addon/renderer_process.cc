#include "addon/renderer_process.h"

#include "addon/app_factory.h"
#include "runtime/values_access.h"

namespace cef_standin {
namespace {

// Blink announces a context's creation and release with that context entered, in a
// microtask scope that runs nothing itself: reactions queued meanwhile run when an Exit
// of the handler's own or the end of the task closes the outermost scope.
template <typename Announce>
void WithContextEntered(v8rt::ContextImpl* context, Announce announce) {
  v8::HandleScope handle_scope(v8rt::Isolate());
  v8::Context::Scope scope(context->Local());
  announce();
}

}  // namespace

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
  v8rt::RunMicrotasksAtEndOfTask(&state_);
  return id;
}

int RendererProcess::CreateFrame(int browser_id, bool is_main, const std::string& url,
                                 std::string* error) {
  auto browser = browsers_.find(browser_id);
  if (browser == browsers_.end()) {
    *error = "unknown browser id";
    return 0;
  }
  if (is_main && browser->second->main_frame()) {
    *error = "the browser has a main frame: navigateMainFrame gives it a new page";
    return 0;
  }
  const int id = next_frame_id_++;
  CefRefPtr<StandinFrame> frame =
      new StandinFrame(&state_, this, browser->second.get(), std::to_string(id), is_main, url,
                       browser->second->main_frame());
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

int RendererProcess::CreateContext(int frame_id, int world, std::string* error) {
  auto entry = frames_.find(frame_id);
  if (entry == frames_.end() || !entry->second.frame->IsValid()) {
    *error = "unknown or detached frame id";
    return 0;
  }
  if (world == 0) {
    CefRefPtr<CefV8Context> current = entry->second.frame->context();
    for (auto& context : contexts_) {
      if (context.second.made_on_demand && current &&
          context.second.context.get() == current.get() && current->IsValid()) {
        context.second.made_on_demand = false;
        return context.first;
      }
    }
  }
  ScopedCurrentProcess current(&state_);
  const int id = NewContext(frame_id, world, false)->id();
  v8rt::RunMicrotasksAtEndOfTask(&state_);
  return id;
}

CefRefPtr<v8rt::ContextImpl> RendererProcess::NewContext(int frame_id, int world,
                                                          bool made_on_demand) {
  const FrameEntry frame = frames_[frame_id];
  CefRefPtr<v8rt::ContextImpl> context = v8rt::CreateContext(&state_, frame.browser, frame.frame);
  contexts_[context->id()] = ContextEntry{context, frame_id, made_on_demand};
  if (world == 0) frame.frame->set_context(context);
  WithContextEntered(context.get(), [&] {
    if (handler_) handler_->OnContextCreated(frame.browser, frame.frame, context);
  });
  return context;
}

CefRefPtr<CefV8Context> RendererProcess::CreateMainWorldContext(StandinFrame* frame) {
  if (!app_) return nullptr;
  const int frame_id = std::stoi(frame->identifier());
  if (frames_.count(frame_id) == 0) return nullptr;
  // Nested inside the caller: no end of a task here, the caller's task goes on.
  ScopedCurrentProcess current(&state_);
  return NewContext(frame_id, 0, true);
}

bool RendererProcess::ReleaseContext(int context_id) {
  ScopedCurrentProcess current(&state_);
  if (!AnnounceRelease(context_id)) return false;
  v8rt::RunMicrotasksAtEndOfTask(&state_);
  return true;
}

bool RendererProcess::AnnounceRelease(int context_id) {
  auto entry = contexts_.find(context_id);
  if (entry == contexts_.end() || !entry->second.context->IsValid()) return false;
  CefRefPtr<v8rt::ContextImpl> context = entry->second.context;
  const FrameEntry frame = frames_[entry->second.frame_id];
  entry->second.made_on_demand = false;
  WithContextEntered(context.get(), [&] {
    if (handler_) handler_->OnContextReleased(frame.browser, frame.frame, context);
  });
  if (frame.frame->context() == context) frame.frame->set_context(nullptr);
  context->Invalidate();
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
  *known_frame = entry != frames_.end() && entry->second.frame->IsValid();
  if (!*known_frame || !handler_) return false;
  ScopedCurrentProcess current(&state_);
  // Held for the call: the handler may evict the frame's page meanwhile.
  const FrameEntry frame = entry->second;
  const bool handled =
      handler_->OnProcessMessageReceived(frame.browser, frame.frame, PID_BROWSER, message);
  // The end of the task: pending promise reactions run now, as in a renderer.
  v8rt::RunMicrotasksAtEndOfTask(&state_);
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

int RendererProcess::NavigateMainFrame(int frame_id, const std::string& url,
                                       std::string* error) {
  auto entry = frames_.find(frame_id);
  if (entry == frames_.end() || FrameState(frame_id) != "main") {
    *error = "navigateMainFrame expects the current main frame of a browser";
    return 0;
  }
  CefRefPtr<StandinBrowser> browser = entry->second.browser;
  const int id = next_frame_id_++;
  CefRefPtr<StandinFrame> frame =
      new StandinFrame(&state_, this, browser.get(), std::to_string(id), true, url, nullptr);
  browser->AddFrame(frame, true);
  frames_[id] = FrameEntry{frame, browser};
  return id;
}

const RendererProcess::FrameEntry* RendererProcess::CachedMainFrame(int frame_id,
                                                                    std::string* error) const {
  auto entry = frames_.find(frame_id);
  if (entry == frames_.end() || FrameState(frame_id) != "cached") {
    *error = "expected the main frame of a page in the back-forward cache";
    return nullptr;
  }
  return &entry->second;
}

bool RendererProcess::RestoreFrame(int frame_id, std::string* error) {
  const FrameEntry* entry = CachedMainFrame(frame_id, error);
  if (!entry) return false;
  entry->browser->SetMainFrame(entry->frame);
  return true;
}

bool RendererProcess::EvictFrame(int frame_id, std::string* error) {
  const FrameEntry* entry = CachedMainFrame(frame_id, error);
  if (!entry) return false;
  const FrameEntry page = *entry;
  // The page's frames: its main frame and the sub-frames whose parent it is.
  std::vector<int> page_frames;
  for (const auto& frame : frames_) {
    if (frame.second.frame == page.frame ||
        frame.second.frame->GetParent().get() == page.frame.get()) {
      page_frames.push_back(frame.first);
    }
  }
  ScopedCurrentProcess current(&state_);
  for (int id : page_frames) {
    for (int context_id : ContextsOf(id)) AnnounceRelease(context_id);
  }
  // Looked up again: a handler told of a release may have changed the frames.
  for (int id : page_frames) {
    auto frame = frames_.find(id);
    if (frame == frames_.end()) continue;
    frame->second.frame->Detach();
    frame->second.browser->RemoveFrame(frame->second.frame.get());
  }
  v8rt::RunMicrotasksAtEndOfTask(&state_);
  return true;
}

std::string RendererProcess::FrameState(int frame_id) const {
  auto entry = frames_.find(frame_id);
  if (entry == frames_.end()) return std::string();
  const StandinFrame* frame = entry->second.frame.get();
  if (!entry->second.frame->IsValid()) return "detached";
  if (!entry->second.frame->IsMain()) return "sub";
  return entry->second.browser->main_frame() == frame ? "main" : "cached";
}

void RendererProcess::Dispose() {
  if (!app_) return;
  ScopedCurrentProcess current(&state_);
  state_.ended = true;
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
