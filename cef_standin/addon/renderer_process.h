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

  // CefExecuteProcess with |args| (the program name comes first).
  int ExecuteProcess(const std::vector<std::string>& args);
  int CreateBrowser(CefRefPtr<CefDictionaryValue> extra_info);
  // The operations below answer 0 or false and set |error| when they refuse.
  int CreateFrame(int browser_id, bool is_main, const std::string& url, std::string* error);
  bool SetUrl(int frame_id, const std::string& url);
  // A context of the frame in |world|: 0 is the main world, any other number an isolated
  // world. A main-world context that CEF code already made on demand (GetV8Context) and
  // that no caller has been given yet is the one answered; no second event runs.
  int CreateContext(int frame_id, int world, std::string* error);
  bool ReleaseContext(int context_id);
  bool InvalidateContext(int context_id);
  CefRefPtr<v8rt::ContextImpl> FindContext(int context_id) const;
  // The handler's answer; false when the frame is unknown or detached.
  bool DeliverMessage(int frame_id, CefRefPtr<CefProcessMessage> message, bool* known_frame);
  // Regions built once and delivered many times; ids from 1.
  int PrepareRegion(CefRefPtr<CefSharedMemoryRegion> region);
  CefRefPtr<CefSharedMemoryRegion> PreparedRegion(int region_id) const;
  std::vector<int> BrowserIds() const;
  std::vector<int> ContextsOf(int frame_id) const;

  // The back-forward cache. Navigating the browser's current main frame puts its page
  // into the cache (its contexts stay valid) and gives the browser a new main frame;
  // restoring a cached page makes it current again and caches the current one; evicting
  // a cached page releases its contexts and detaches its frames.
  int NavigateMainFrame(int frame_id, const std::string& url, std::string* error);
  bool RestoreFrame(int frame_id, std::string* error);
  bool EvictFrame(int frame_id, std::string* error);
  // "main" (the current page's main frame), "cached", "sub" or "detached"; empty when
  // the frame is unknown.
  std::string FrameState(int frame_id) const;

  // Ends the process: every context is released silently and the application dropped.
  void Dispose();

  // FrameHost
  CefRefPtr<CefV8Context> CreateMainWorldContext(StandinFrame* frame) override;

 private:
  struct FrameEntry {
    CefRefPtr<StandinFrame> frame;
    CefRefPtr<StandinBrowser> browser;
  };
  struct ContextEntry {
    CefRefPtr<v8rt::ContextImpl> context;
    int frame_id;
    // Made by GetV8Context and not yet handed to a caller of CreateContext.
    bool made_on_demand;
  };

  // OnContextReleased for a valid context, which then becomes invalid; false otherwise.
  bool AnnounceRelease(int context_id);
  // Makes, records and announces a new context of the frame.
  CefRefPtr<v8rt::ContextImpl> NewContext(int frame_id, int world, bool made_on_demand);
  // A main frame of some browser that is not its current page's: a cached page.
  const FrameEntry* CachedMainFrame(int frame_id, std::string* error) const;

  ProcessState state_;
  CefRefPtr<CefApp> app_;
  CefRefPtr<CefRenderProcessHandler> handler_;
  std::map<int, CefRefPtr<StandinBrowser>> browsers_;
  std::map<int, FrameEntry> frames_;
  std::map<int, ContextEntry> contexts_;
  std::vector<CefRefPtr<CefSharedMemoryRegion>> prepared_regions_;
  int next_browser_id_ = 1;
  int next_frame_id_ = 1;
};

}  // namespace cef_standin

#endif  // CEF_STANDIN_ADDON_RENDERER_PROCESS_H_
