// The browsers and frames of one simulated renderer process.
#ifndef CEF_STANDIN_RUNTIME_BROWSER_FRAME_H_
#define CEF_STANDIN_RUNTIME_BROWSER_FRAME_H_

#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_v8.h"
#include "runtime/process_state.h"

namespace cef_standin {

class StandinBrowser;

class StandinFrame : public CefFrame {
 public:
  // |browser| outlives the frame (the process keeps both until it ends).
  StandinFrame(ProcessState* process, StandinBrowser* browser, std::string identifier,
               bool is_main, std::string url);

  bool IsValid() override { return true; }
  void ExecuteJavaScript(const CefString& code, const CefString& script_url,
                         int start_line) override;
  bool IsMain() override { return is_main_; }
  bool IsFocused() override { return is_main_; }
  CefString GetName() override { return CefString(); }
  CefString GetIdentifier() override { return CefString(identifier_); }
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override { return CefString(url_); }
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override { return context_; }
  // Records the message as sent to the browser process; messages to any other process
  // are dropped (a renderer cannot address another renderer).
  void SendProcessMessage(CefProcessId target_process,
                          CefRefPtr<CefProcessMessage> message) override;

  const std::string& identifier() const { return identifier_; }
  void set_url(std::string url) { url_ = std::move(url); }
  void set_context(CefRefPtr<CefV8Context> context) { context_ = context; }

 private:
  ProcessState* process_;
  StandinBrowser* browser_;
  std::string identifier_;
  bool is_main_;
  std::string url_;
  CefRefPtr<CefV8Context> context_;
  IMPLEMENT_REFCOUNTING(StandinFrame);
};

class StandinBrowser : public CefBrowser {
 public:
  explicit StandinBrowser(int identifier) : identifier_(identifier) {}

  bool IsValid() override { return true; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return false; }
  void Reload() override {}
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}
  int GetIdentifier() override { return identifier_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that.get() == this; }
  bool IsPopup() override { return false; }
  bool HasDocument() override { return main_frame_ != nullptr; }
  CefRefPtr<CefFrame> GetMainFrame() override { return main_frame_; }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return main_frame_; }
  CefRefPtr<CefFrame> GetFrameByIdentifier(const CefString& identifier) override;
  CefRefPtr<CefFrame> GetFrameByName(const CefString& name) override;
  size_t GetFrameCount() override { return frames_.size(); }
  void GetFrameIdentifiers(std::vector<CefString>& identifiers) override;
  void GetFrameNames(std::vector<CefString>& names) override;

  void AddFrame(CefRefPtr<StandinFrame> frame, bool is_main);
  // Drops the frames' contexts and the frames, so nothing keeps the browser alive.
  void Close();

 private:
  int identifier_;
  CefRefPtr<StandinFrame> main_frame_;
  std::vector<CefRefPtr<StandinFrame>> frames_;
  IMPLEMENT_REFCOUNTING(StandinBrowser);
};

}  // namespace cef_standin

#endif  // CEF_STANDIN_RUNTIME_BROWSER_FRAME_H_
