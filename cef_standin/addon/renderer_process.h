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

class RendererProcess {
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
  // 0 for an unknown browser.
  int CreateFrame(int browser_id, bool is_main, const std::string& url);
  bool SetUrl(int frame_id, const std::string& url);
  // 0 for an unknown frame.
  int CreateContext(int frame_id);
  bool ReleaseContext(int context_id);
  bool InvalidateContext(int context_id);
  CefRefPtr<v8rt::ContextImpl> FindContext(int context_id) const;
  // The handler's answer; false when the frame is unknown.
  bool DeliverMessage(int frame_id, CefRefPtr<CefProcessMessage> message, bool* known_frame);
  // Regions built once and delivered many times; ids from 1.
  int PrepareRegion(CefRefPtr<CefSharedMemoryRegion> region);
  CefRefPtr<CefSharedMemoryRegion> PreparedRegion(int region_id) const;
  std::vector<int> BrowserIds() const;
  std::vector<int> ContextsOf(int frame_id) const;
  // Ends the process: every context is released silently and the application dropped.
  void Dispose();

 private:
  struct FrameEntry {
    CefRefPtr<StandinFrame> frame;
    CefRefPtr<StandinBrowser> browser;
  };
  struct ContextEntry {
    CefRefPtr<v8rt::ContextImpl> context;
    int frame_id;
  };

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
