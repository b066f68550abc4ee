// One simulated renderer process: its application object, browsers, frames, contexts
// and the runtime state its CEF calls act on.
#ifndef CEF_STANDIN_ADDON_RENDERER_PROCESS_H_
#define CEF_STANDIN_ADDON_RENDERER_PROCESS_H_

#include <map>
#include <string>
#include <vector>

#include "include/cef_app.h"
#include "runtime/browser_frame.h"
#include "runtime/process_state.h"
#include "v8/v8_internal.h"

namespace cef_standin {

class RendererProcess final : public FrameHost {
 public:
  RendererProcess();
  ~RendererProcess();
  RendererProcess(const RendererProcess&) = delete;
  RendererProcess& operator=(const RendererProcess&) = delete;

  ProcessState& state() { return state_; }
  bool alive() const { return app_ != nullptr; }

  // The operations below that can refuse answer 0 or false and set |error|.

  // CefExecuteProcess with |args| (the program name comes first).
  int ExecuteProcess(const std::vector<std::string>& args);
  // A new browser: its first page's browser object, announced with OnBrowserCreated.
  int CreateBrowser(CefRefPtr<CefDictionaryValue> extra_info);
  // The browser closes: each of its pages, current or cached, ends (EndPage).
  bool CloseBrowser(int browser_id, std::string* error);
  // A frame of the browser's current page. Its main frame comes first and only once; an
  // empty URL makes it a new window's first document.
  int CreateFrame(int browser_id, bool is_main, const std::string& url, std::string* error);
  // A main frame's URL is empty only in a new window's first document: it cannot become
  // empty later.
  bool SetUrl(int frame_id, const std::string& url, std::string* error);
  // A context of the frame in |world|: 0 is the main world, any other number an isolated
  // world. A main-world context that CEF code already made on demand (GetV8Context) and
  // that no caller has been given yet is the one answered; no second event runs. A main
  // frame makes no second document with an empty URL (a reload reports its URL), and a
  // page in the back-forward cache makes none at all.
  int CreateContext(int frame_id, int world, std::string* error);
  // A page in the back-forward cache releases its contexts only when it is evicted.
  bool ReleaseContext(int context_id, std::string* error);
  bool InvalidateContext(int context_id);
  // Valid contexts only: a released context is forgotten, and V8 may collect it.
  CefRefPtr<v8rt::ContextImpl> FindContext(int context_id) const;
  // Whether page code may run in the context now. Code run in a page in the
  // back-forward cache makes Chromium evict the page: it is evicted, and false answered.
  bool MayRunScript(int context_id, std::string* error);
  // The handler's answer; false when the frame is unknown or detached, and when it is the
  // main frame of a page in the back-forward cache (the browser process detached it, and
  // drops the message and logs it). A cached page's sub-frames stay attached: what is
  // sent to them reaches the application.
  bool DeliverMessage(int frame_id, CefRefPtr<CefProcessMessage> message, bool* known_frame);
  // Regions built once and delivered many times; ids from 1.
  int PrepareRegion(CefRefPtr<CefSharedMemoryRegion> region);
  CefRefPtr<CefSharedMemoryRegion> PreparedRegion(int region_id) const;
  std::vector<int> BrowserIds() const;
  std::vector<int> ContextsOf(int frame_id) const;

  // The back-forward cache. Navigating the browser's current main frame makes a new page
  // with a browser object of its own (OnBrowserCreated again, with the browser's extra
  // information) and puts the page it left into the cache: its contexts stay valid, it
  // runs "pagehide" and then no script; its main frame is detached in the browser
  // process, so messages to it are dropped and its own wait, while its sub-frames stay
  // attached both ways.
  // Restoring a cached page makes it current again (what it sent goes out) and caches
  // the current one; evicting a cached page ends it (EndPage).
  int NavigateMainFrame(int frame_id, const std::string& url, std::string* error);
  bool RestoreFrame(int frame_id, std::string* error);
  bool EvictFrame(int frame_id, std::string* error);
  // A script-opened window's first navigation to a document of the same origin: Blink
  // keeps the window, so its context carries on with the new URL and nothing is
  // announced.
  bool NavigateInitialDocument(int frame_id, const std::string& url, std::string* error);
  // "main" (the current page's main frame), "cached", "sub" or "detached"; empty when
  // the frame is unknown.
  std::string FrameState(int frame_id) const;

  // The end of a task: pending promise reactions run, then the cached pages whose code
  // ran are evicted.
  void EndTask();

  // Ends the process: every context is released silently and the application dropped.
  void Dispose();

  // FrameHost
  CefRefPtr<CefV8Context> CreateMainWorldContext(StandinFrame* frame) override;

 private:
  struct BrowserEntry {
    CefRefPtr<CefDictionaryValue> extra_info;
    CefRefPtr<StandinBrowser> current;
    // The browser's live pages: the current one and those in the back-forward cache.
    std::vector<CefRefPtr<StandinBrowser>> pages;
  };
  struct FrameEntry {
    CefRefPtr<StandinFrame> frame;
    CefRefPtr<StandinBrowser> browser;  // the browser object of the frame's page
  };
  struct ContextEntry {
    CefRefPtr<v8rt::ContextImpl> context;
    int frame_id;
    // Made by GetV8Context and not yet handed to a caller of CreateContext.
    bool made_on_demand;
  };

  // OnContextReleased for a valid context, which then becomes invalid and is forgotten;
  // false otherwise.
  bool AnnounceRelease(int context_id);
  // Makes, records and announces a new context of the frame.
  CefRefPtr<v8rt::ContextImpl> NewContext(int frame_id, int world, bool made_on_demand);
  // A main frame of some browser that is not its current page's: a cached page.
  const FrameEntry* CachedMainFrame(int frame_id, std::string* error) const;
  // The page goes into the back-forward cache and runs its "pagehide".
  void EnterCache(CefRefPtr<StandinBrowser> page);
  // The page goes away: its contexts are released (OnContextReleased), its frames
  // detached (what waited to be sent is dropped) and forgotten, and OnBrowserDestroyed
  // runs for its browser object.
  void EndPage(CefRefPtr<StandinBrowser> page);
  // The page's main-world context of its main frame, if valid.
  CefRefPtr<v8rt::ContextImpl> MainWorldOf(StandinBrowser* page) const;
  // Whether the frame's page is in the back-forward cache.
  bool InCache(int frame_id) const;

  ProcessState state_;
  CefRefPtr<CefApp> app_;
  CefRefPtr<CefRenderProcessHandler> handler_;
  std::map<int, BrowserEntry> browsers_;
  // Live frames and contexts only: what went away is forgotten, as in a renderer.
  std::map<int, FrameEntry> frames_;
  std::map<int, ContextEntry> contexts_;
  std::vector<CefRefPtr<CefSharedMemoryRegion>> prepared_regions_;
  int next_browser_id_ = 1;
  int next_frame_id_ = 1;
};

}  // namespace cef_standin

#endif  // CEF_STANDIN_ADDON_RENDERER_PROCESS_H_
