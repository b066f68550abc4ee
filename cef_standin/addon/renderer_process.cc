/*
 * Simulates one renderer process that drives a CEF application's render-process handler through
 * browsers, frames and V8 contexts, each kept in an id-keyed map. Each operation that reaches the
 * handler runs inside a ScopedCurrentProcess on state_, and a top-level one ends with EndTask,
 * which runs pending microtasks and evicts cached pages noted in state_.pages_to_evict.
 * NavigateMainFrame builds a new page object under the same browser id and caches the one left
 * behind. RestoreFrame swaps a cached page back in, and EndPage releases a page's contexts,
 * forgets its frames and announces its destruction.
 */
#include "addon/renderer_process.h"

#include <algorithm>
#include <utility>

#include "addon/app_factory.h"
#include "runtime/values_access.h"

namespace cef_standin {
namespace {

// Refusal text shared by SetUrl, CreateContext and NavigateMainFrame; CreateContext appends its
// own reason to it.
constexpr char kEmptyMainFrameUrl[] =
    "a main frame's URL is empty only in a new window's first document";

// Blink announces a context's creation and release with that context entered, in a
// microtask scope that runs nothing itself: reactions queued meanwhile run when an Exit
// of the handler's own or the end of the task closes the outermost scope.
template <typename Announce>
void WithContextEntered(v8rt::ContextImpl* context, Announce announce) {
  v8::HandleScope handle_scope(v8rt::Isolate());
  v8::Context::Scope scope(context->Local());
  // The handle scope frees the local handles that announce makes once it returns, and the context
  // stays entered only while it runs.
  announce();
}

// Blink's dispatch of a page-lifecycle event to the window's handler property ("on" and
// the event's name), as a task of its own: reactions it queues run when it returns, what
// it throws is reported nowhere.
void DispatchWindowEvent(v8rt::ContextImpl* context, const char* type) {
  v8::Isolate* isolate = v8rt::Isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> local = context->Local();
  v8::Context::Scope scope(local);
  // With kRunMicrotasks, reactions the handler queues run when this outermost scope closes on
  // return.
  v8::MicrotasksScope microtasks(local, v8::MicrotasksScope::kRunMicrotasks);
  // Exceptions from the property lookup or from the handler are caught here and dropped, so none
  // reaches the caller.
  v8::TryCatch try_catch(isolate);
  const std::string property = std::string("on") + type;
  v8::Local<v8::Value> handler;
  if (!local->Global()->Get(local, v8::String::NewFromUtf8(isolate, property.c_str()).ToLocalChecked())
           .ToLocal(&handler) ||
      !handler->IsFunction()) {
    // A missing property or a value that is not a function means no dispatch; for example, with
    // window.onpagehide unset, "pagehide" ends here.
    return;
  }
  // The handler gets a plain object, not a DOM Event; persisted is always true, and the only
  // caller is EnterCache.
  v8::Local<v8::Object> event = v8::Object::New(isolate);
  event->Set(local, v8::String::NewFromUtf8Literal(isolate, "type"),
             v8::String::NewFromUtf8(isolate, type).ToLocalChecked())
      .Check();
  event->Set(local, v8::String::NewFromUtf8Literal(isolate, "persisted"), v8::True(isolate))
      .Check();
  v8::Local<v8::Value> argument = event;
  // What the handler returns or throws goes nowhere.
  const v8::MaybeLocal<v8::Value> result =
      handler.As<v8::Function>()->Call(local, local->Global(), 1, &argument);
  static_cast<void>(result);
}

}  // namespace

// app_ is built in the initializer; the handler is fetched with state_ current, and it may be
// null, so every later call to it is checked.
RendererProcess::RendererProcess() : app_(CreateRendererApp()) {
  ScopedCurrentProcess current(&state_);
  handler_ = app_->GetRenderProcessHandler();
}

RendererProcess::~RendererProcess() { Dispose(); }

int RendererProcess::ExecuteProcess(const std::vector<std::string>& args) {
  ScopedCurrentProcess current(&state_);
  // A C argv needs writable char pointers that outlive the call; the copy in storage supplies
  // buffers that data() can hand out.
  std::vector<std::string> storage = args;
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  // argv ends with a null pointer as C expects, and argc counts only the real arguments.
  argv.push_back(nullptr);
  CefMainArgs main_args(static_cast<int>(storage.size()), argv.data());
  return CefExecuteProcess(main_args, app_, nullptr);
}

int RendererProcess::CreateBrowser(CefRefPtr<CefDictionaryValue> extra_info) {
  ScopedCurrentProcess current(&state_);
  // Browser ids count up from 1 and are never reused, so 0 can mean refusal.
  const int id = next_browser_id_++;
  CefRefPtr<StandinBrowser> page = new StandinBrowser(id);
  // extra_info is made read-only before the handler sees it; the same object is passed again at
  // each NavigateMainFrame.
  if (extra_info) MarkReadOnly(extra_info);
  // The first page is both the current page and the only live page.
  browsers_[id] = BrowserEntry{extra_info, page, {page}};
  if (handler_) handler_->OnBrowserCreated(page, extra_info);
  // Reactions queued by OnBrowserCreated run here, before the id is returned.
  EndTask();
  return id;
}

bool RendererProcess::CloseBrowser(int browser_id, std::string* error) {
  auto browser = browsers_.find(browser_id);
  if (browser == browsers_.end()) {
    *error = "unknown browser id";
    return false;
  }
  // Copied before the erase, which keeps the pages alive; once the entry is gone, EndPage's lookup
  // by id misses and leaves the list alone.
  const std::vector<CefRefPtr<StandinBrowser>> pages = browser->second.pages;
  browsers_.erase(browser);
  ScopedCurrentProcess current(&state_);
  for (const auto& page : pages) EndPage(page);
  EndTask();
  return true;
}

int RendererProcess::CreateFrame(int browser_id, bool is_main, const std::string& url,
                                 std::string* error) {
  auto browser = browsers_.find(browser_id);
  if (browser == browsers_.end()) {
    *error = "unknown browser id";
    return 0;
  }
  // New frames always join the current page, so a cached page never gains frames.
  const CefRefPtr<StandinBrowser> page = browser->second.current;
  // A page takes one main frame only; a later main frame must come from NavigateMainFrame, which
  // builds a new page.
  if (is_main && page->main_frame()) {
    *error = "the browser has a main frame: navigateMainFrame gives it a new page";
    return 0;
  }
  const int id = next_frame_id_++;
  // The last argument is the page's main frame at this moment, null when none exists yet.
  CefRefPtr<StandinFrame> frame =
      new StandinFrame(&state_, this, page, std::to_string(id), is_main, url, page->main_frame());
  page->AddFrame(frame, is_main);
  // The frame id doubles as the frame's identifier string, which CreateMainWorldContext and
  // EndPage parse back with stoi.
  frames_[id] = FrameEntry{frame, page};
  return id;
}

bool RendererProcess::SetUrl(int frame_id, const std::string& url, std::string* error) {
  auto frame = frames_.find(frame_id);
  if (frame == frames_.end()) {
    *error = "unknown frame id";
    return false;
  }
  // Sub-frames may have an empty URL; main frames may not.
  if (url.empty() && frame->second.frame->IsMain()) {
    *error = kEmptyMainFrameUrl;
    return false;
  }
  frame->second.frame->set_url(url);
  return true;
}

int RendererProcess::CreateContext(int frame_id, int world, std::string* error) {
  auto entry = frames_.find(frame_id);
  if (entry == frames_.end() || !entry->second.frame->IsValid()) {
    *error = "unknown or detached frame id";
    return 0;
  }
  if (InCache(frame_id)) {
    *error = "a page in the back-forward cache makes no new context";
    return 0;
  }
  StandinFrame* frame = entry->second.frame.get();
  // Main world: a context made on demand by GetV8Context is handed out once, and only while it is
  // still the frame's current valid context. Clearing the flag means the next call makes a fresh
  // context.
  if (world == 0) {
    CefRefPtr<CefV8Context> current = frame->context();
    for (auto& context : contexts_) {
      if (context.second.made_on_demand && current &&
          context.second.context.get() == current.get() && current->IsValid()) {
        context.second.made_on_demand = false;
        return context.first;
      }
    }
    // had_document is set by NewContext, so a new window with an empty URL gets its first context,
    // but a second one is refused.
    if (frame->IsMain() && frame->GetURL().empty() && frame->had_document()) {
      *error = std::string(kEmptyMainFrameUrl) + ": a reload reports the page's URL";
      return 0;
    }
  }
  ScopedCurrentProcess current(&state_);
  // made_on_demand is false because this caller receives the id directly.
  const int id = NewContext(frame_id, world, false)->id();
  EndTask();
  return id;
}

CefRefPtr<v8rt::ContextImpl> RendererProcess::NewContext(int frame_id, int world,
                                                          bool made_on_demand) {
  // operator[] here relies on callers having checked that the frame exists; the copy keeps both
  // objects alive while the handler runs.
  const FrameEntry frame = frames_[frame_id];
  CefRefPtr<v8rt::ContextImpl> context = v8rt::CreateContext(&state_, frame.browser, frame.frame);
  contexts_[context->id()] = ContextEntry{context, frame_id, made_on_demand};
  // Only a main-world context becomes the frame's context and marks a document; isolated worlds
  // leave the frame untouched.
  if (world == 0) {
    frame.frame->set_context(context);
    frame.frame->set_had_document();
  }
  WithContextEntered(context.get(), [&] {
    if (handler_) handler_->OnContextCreated(frame.browser, frame.frame, context);
  });
  return context;
}

CefRefPtr<CefV8Context> RendererProcess::CreateMainWorldContext(StandinFrame* frame) {
  // After Dispose, app_ is null and no context is made.
  if (!app_) return nullptr;
  const int frame_id = std::stoi(frame->identifier());
  // Unknown frames and frames of cached pages get no context.
  if (frames_.count(frame_id) == 0 || InCache(frame_id)) return nullptr;
  // Nested inside the caller: no end of a task here, the caller's task goes on.
  ScopedCurrentProcess current(&state_);
  // Marked on demand, so a later CreateContext for this frame returns this id without a second
  // OnContextCreated.
  return NewContext(frame_id, 0, true);
}

bool RendererProcess::ReleaseContext(int context_id, std::string* error) {
  auto entry = contexts_.find(context_id);
  // Only known contexts of cached pages are refused here; unknown ids fall through, and
  // AnnounceRelease reports them.
  if (entry != contexts_.end() && InCache(entry->second.frame_id)) {
    *error = "a page in the back-forward cache releases its contexts only when it is evicted";
    return false;
  }
  ScopedCurrentProcess current(&state_);
  if (!AnnounceRelease(context_id)) {
    *error = "unknown or already released context id";
    return false;
  }
  EndTask();
  return true;
}

bool RendererProcess::AnnounceRelease(int context_id) {
  auto entry = contexts_.find(context_id);
  // Contexts already invalid are refused, so OnContextReleased runs at most once per context.
  if (entry == contexts_.end() || !entry->second.context->IsValid()) return false;
  CefRefPtr<v8rt::ContextImpl> context = entry->second.context;
  auto frame_entry = frames_.find(entry->second.frame_id);
  // Cleared first, so CreateContext never hands out a context that is being released.
  entry->second.made_on_demand = false;
  // If the frame is already forgotten, no event runs, but the context is still invalidated and
  // dropped.
  if (frame_entry != frames_.end()) {
    const FrameEntry frame = frame_entry->second;
    WithContextEntered(context.get(), [&] {
      if (handler_) handler_->OnContextReleased(frame.browser, frame.frame, context);
    });
    // Cleared only when it is still the frame's context, because the handler may have made a new
    // one.
    if (frame.frame->context() == context) frame.frame->set_context(nullptr);
  }
  context->Invalidate();
  // Looked up again: the handler may have released or made contexts meanwhile.
  contexts_.erase(context_id);
  return true;
}

bool RendererProcess::InvalidateContext(int context_id) {
  auto entry = contexts_.find(context_id);
  if (entry == contexts_.end()) return false;
  // Unlike AnnounceRelease, this runs no event and does not enter state_; the record is removed
  // before invalidating.
  CefRefPtr<v8rt::ContextImpl> context = entry->second.context;
  contexts_.erase(entry);
  context->Invalidate();
  return true;
}

CefRefPtr<v8rt::ContextImpl> RendererProcess::FindContext(int context_id) const {
  auto entry = contexts_.find(context_id);
  if (entry == contexts_.end() || !entry->second.context->IsValid()) return nullptr;
  return entry->second.context;
}

bool RendererProcess::MayRunScript(int context_id, std::string* error) {
  auto entry = contexts_.find(context_id);
  if (entry == contexts_.end() || !entry->second.context->IsValid()) {
    *error = "unknown or invalid context id";
    return false;
  }
  // Contexts outside the cache may always run code.
  if (!InCache(entry->second.frame_id)) return true;
  ScopedCurrentProcess current(&state_);
  // Running code in a cached page ends the whole page: every context of its frames is released.
  EndPage(frames_[entry->second.frame_id].browser);
  EndTask();
  *error = "the page was in the back-forward cache: running its code evicted it";
  return false;
}

bool RendererProcess::DeliverMessage(int frame_id, CefRefPtr<CefProcessMessage> message,
                                     bool* known_frame) {
  auto entry = frames_.find(frame_id);
  *known_frame = entry != frames_.end() && entry->second.frame->IsValid();
  if (!*known_frame || !handler_) return false;
  // "cached" means the main frame of a page that is not current; sub-frames of cached pages get
  // "sub" and are delivered.
  if (FrameState(frame_id) == "cached") {
    // The browser process detached the main frame when another one replaced it as its
    // browser's main frame; the sub-frames of a cached page stay attached and receive.
    state_.Log("browser process: SendProcessMessage (" + message->GetName().ToString() +
               ") sent to detached frame " + std::to_string(frame_id) + " will be ignored");
    return false;
  }
  ScopedCurrentProcess current(&state_);
  // Held for the call: the handler may change the frames meanwhile.
  const FrameEntry frame = entry->second;
  const bool handled =
      handler_->OnProcessMessageReceived(frame.browser, frame.frame, PID_BROWSER, message);
  // The end of the task: pending promise reactions run now, as in a renderer.
  EndTask();
  return handled;
}

int RendererProcess::PrepareRegion(CefRefPtr<CefSharedMemoryRegion> region) {
  prepared_regions_.push_back(region);
  return static_cast<int>(prepared_regions_.size());
}

CefRefPtr<CefSharedMemoryRegion> RendererProcess::PreparedRegion(int region_id) const {
  // Ids are 1-based positions. After two PrepareRegion calls, ids 1 and 2 resolve, while 0 and 3
  // give null. Regions are dropped only by Dispose.
  if (region_id < 1 || static_cast<size_t>(region_id) > prepared_regions_.size()) return nullptr;
  return prepared_regions_[static_cast<size_t>(region_id) - 1];
}

std::vector<int> RendererProcess::BrowserIds() const {
  std::vector<int> ids;
  // std::map iteration gives the ids in ascending order.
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
  // FrameState answers "main" only for a valid main frame of a current, uncached page.
  if (entry == frames_.end() || FrameState(frame_id) != "main") {
    *error = "navigateMainFrame expects the current main frame of a browser";
    return 0;
  }
  if (url.empty()) {
    *error = kEmptyMainFrameUrl;
    return 0;
  }
  const CefRefPtr<StandinBrowser> left = entry->second.browser;
  BrowserEntry& browser = browsers_[left->GetIdentifier()];
  const CefRefPtr<CefDictionaryValue> extra_info = browser.extra_info;
  // The new page object reuses the browser's identifier, so browsers_ and EndPage find it under
  // the same key.
  CefRefPtr<StandinBrowser> page = new StandinBrowser(left->GetIdentifier());
  const int id = next_frame_id_++;
  CefRefPtr<StandinFrame> frame =
      new StandinFrame(&state_, this, page, std::to_string(id), true, url, nullptr);
  page->AddFrame(frame, true);
  frames_[id] = FrameEntry{frame, page};
  // Both pages stay in pages; only current moves.
  browser.pages.push_back(page);
  browser.current = page;
  ScopedCurrentProcess current(&state_);
  // A new web view in this process: CEF makes its browser object and announces it.
  if (handler_) handler_->OnBrowserCreated(page, extra_info);
  // The old page is cached after OnBrowserCreated, so its "pagehide" runs after the new page is
  // announced.
  EnterCache(left);
  EndTask();
  return id;
}

bool RendererProcess::NavigateInitialDocument(int frame_id, const std::string& url,
                                              std::string* error) {
  auto entry = frames_.find(frame_id);
  // Only the first document qualifies: the main frame's URL must still be empty, and the new URL
  // must not be.
  if (entry == frames_.end() || FrameState(frame_id) != "main" ||
      !entry->second.frame->GetURL().empty() || url.empty()) {
    *error = "navigateInitialDocument expects the main frame of a new window's first document "
             "and a URL";
    return false;
  }
  // No context is released or created; the existing context simply sees the new URL.
  entry->second.frame->set_url(url);
  return true;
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
  const CefRefPtr<StandinBrowser> page = entry->browser;
  BrowserEntry& browser = browsers_[page->GetIdentifier()];
  // The page being left becomes cached; EnterCache skips it if it is already in the cache.
  const CefRefPtr<StandinBrowser> left = browser.current;
  browser.current = page;
  ScopedCurrentProcess current(&state_);
  EnterCache(left);
  // The restored page leaves the cache only after the other page has run its "pagehide".
  page->set_in_cache(false);
  // The frames connect to the browser process again: what waited goes out first.
  for (const auto& frame : page->frames()) frame->SendHeldMessages();
  EndTask();
  return true;
}

bool RendererProcess::EvictFrame(int frame_id, std::string* error) {
  const FrameEntry* entry = CachedMainFrame(frame_id, error);
  if (!entry) return false;
  const CefRefPtr<StandinBrowser> page = entry->browser;
  ScopedCurrentProcess current(&state_);
  EndPage(page);
  EndTask();
  return true;
}

void RendererProcess::EnterCache(CefRefPtr<StandinBrowser> page) {
  // A page already in the cache runs "pagehide" only once.
  if (!page || page->in_cache()) return;
  // Cached first: what "pagehide" sends already waits in the frame.
  page->set_in_cache(true);
  // The event fires only when the main frame has a valid, recorded main-world context.
  if (CefRefPtr<v8rt::ContextImpl> context = MainWorldOf(page.get())) {
    DispatchWindowEvent(context.get(), "pagehide");
  }
}

void RendererProcess::EndPage(CefRefPtr<StandinBrowser> page) {
  std::vector<int> page_frames;
  // Ids are collected up front because handlers called below may change the page's frame list.
  for (const auto& frame : page->frames()) page_frames.push_back(std::stoi(frame->identifier()));
  for (int id : page_frames) {
    // Each release calls the handler; AnnounceRelease skips contexts already invalid or gone.
    for (int context_id : ContextsOf(id)) AnnounceRelease(context_id);
  }
  // Looked up again: a handler told of a release may have changed the frames. Contexts
  // that died without an event go with their frames.
  for (int id : page_frames) {
    frames_.erase(id);
    for (int context_id : ContextsOf(id)) contexts_.erase(context_id);
  }
  // The browser entry may already be gone (CloseBrowser), in which case only the page list update
  // is skipped.
  page->Close();
  auto browser = browsers_.find(page->GetIdentifier());
  if (browser != browsers_.end()) {
    auto& pages = browser->second.pages;
    pages.erase(std::remove(pages.begin(), pages.end(), page), pages.end());
  }
  // OnBrowserDestroyed comes last, after the page is closed and its contexts are released.
  if (handler_) handler_->OnBrowserDestroyed(page);
}

CefRefPtr<v8rt::ContextImpl> RendererProcess::MainWorldOf(StandinBrowser* page) const {
  StandinFrame* main = page ? page->main_frame() : nullptr;
  CefRefPtr<CefV8Context> context = main ? main->context() : nullptr;
  if (!context || !context->IsValid()) return nullptr;
  // The frame holds a CefV8Context; a pointer match recovers the ContextImpl record.
  for (const auto& entry : contexts_) {
    if (entry.second.context.get() == context.get()) return entry.second.context;
  }
  return nullptr;
}

bool RendererProcess::InCache(int frame_id) const {
  auto entry = frames_.find(frame_id);
  return entry != frames_.end() && entry->second.browser->in_cache();
}

std::string RendererProcess::FrameState(int frame_id) const {
  auto entry = frames_.find(frame_id);
  if (entry == frames_.end()) {
    // Ids in the issued range but forgotten read as "detached"; never-issued ids give empty. With
    // next_frame_id_ at 4, an erased id 2 gives "detached" and id 7 gives "".
    return frame_id >= 1 && frame_id < next_frame_id_ ? "detached" : std::string();
  }
  const StandinFrame* frame = entry->second.frame.get();
  if (!entry->second.frame->IsValid()) return "detached";
  if (!entry->second.frame->IsMain()) return "sub";
  // A main frame is "cached" when its page is in the cache or when it is no longer its page's main
  // frame.
  return entry->second.browser->in_cache() || entry->second.browser->main_frame() != frame
             ? "cached"
             : "main";
}

void RendererProcess::EndTask() {
  v8rt::RunMicrotasksAtEndOfTask(&state_);
  // Ending a page tells the application, which may run code in other cached pages.
  while (!state_.pages_to_evict.empty()) {
    std::vector<CefRefPtr<CefBrowser>> pages;
    // Swapping lets pages noted during eviction collect in a fresh list; the loop repeats until no
    // more are noted.
    pages.swap(state_.pages_to_evict);
    for (const auto& noted : pages) {
      auto* page = static_cast<StandinBrowser*>(noted.get());
      // Pages already restored or already ended are skipped.
      if (page->in_cache() && page->IsValid()) EndPage(page);
    }
    v8rt::RunMicrotasksAtEndOfTask(&state_);
  }
}

void RendererProcess::Dispose() {
  // A second Dispose, such as the destructor's after an explicit call, returns here.
  if (!app_) return;
  ScopedCurrentProcess current(&state_);
  state_.ended = true;
  // Contexts are invalidated with no OnContextReleased, and pages close with no
  // OnBrowserDestroyed.
  for (auto& entry : contexts_) entry.second.context->Invalidate();
  for (auto& entry : browsers_) {
    for (auto& page : entry.second.pages) page->Close();
  }
  // The handler is dropped before the application, and alive() turns false once app_ is null.
  handler_ = nullptr;
  app_ = nullptr;
  contexts_.clear();
  frames_.clear();
  browsers_.clear();
  prepared_regions_.clear();
  state_.sent.clear();
  state_.pages_to_evict.clear();
}

}  // namespace cef_standin
