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
class StandinFrame;

// What a frame asks of the process that holds it.
class FrameHost {
 public:
  // Creates the frame's main-world context, announcing it with OnContextCreated before
  // returning it, as Blink does when script asks for a context that does not exist yet.
  virtual CefRefPtr<CefV8Context> CreateMainWorldContext(StandinFrame* frame) = 0;

 protected:
  ~FrameHost() = default;
};

class StandinFrame : public CefFrame {
 public:
  // |browser| and |host| outlive the frame (the process keeps them until it ends). A
  // sub-frame's |parent| is the main frame of the page it belongs to.
  StandinFrame(ProcessState* process, FrameHost* host, StandinBrowser* browser,
               std::string identifier, bool is_main, std::string url,
               CefRefPtr<StandinFrame> parent);

  // A detached frame (its document was evicted from the back-forward cache) is invalid.
  bool IsValid() override { return !detached_; }
  void ExecuteJavaScript(const CefString& code, const CefString& script_url,
                         int start_line) override;
  bool IsMain() override { return is_main_; }
  bool IsFocused() override { return is_main_; }
  CefString GetName() override { return CefString(); }
  CefString GetIdentifier() override { return CefString(identifier_); }
  CefRefPtr<CefFrame> GetParent() override { return parent_; }
  CefString GetURL() override { return CefString(url_); }
  CefRefPtr<CefBrowser> GetBrowser() override;
  // The main-world context; created (and announced) first if the frame has none yet.
  CefRefPtr<CefV8Context> GetV8Context() override;
  // Records the message as sent to the browser process; messages to any other process
  // are dropped (a renderer cannot address another renderer).
  void SendProcessMessage(CefProcessId target_process,
                          CefRefPtr<CefProcessMessage> message) override;

  const std::string& identifier() const { return identifier_; }
  // The main-world context as it stands, never creating one.
  CefRefPtr<CefV8Context> context() const { return context_; }
  void set_url(std::string url) { url_ = std::move(url); }
  void set_context(CefRefPtr<CefV8Context> context) { context_ = context; }
  // Drops the context and the parent; the frame stays invalid.
  void Detach();

 private:
  ProcessState* process_;
  FrameHost* host_;
  StandinBrowser* browser_;
  std::string identifier_;
  bool is_main_;
  std::string url_;
  CefRefPtr<StandinFrame> parent_;
  CefRefPtr<CefV8Context> context_;
  bool detached_ = false;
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
  // The main frame of the current page; a page in the back-forward cache has its own.
  CefRefPtr<CefFrame> GetMainFrame() override { return main_frame_; }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return main_frame_; }
  CefRefPtr<CefFrame> GetFrameByIdentifier(const CefString& identifier) override;
  CefRefPtr<CefFrame> GetFrameByName(const CefString& name) override;
  size_t GetFrameCount() override { return frames_.size(); }
  void GetFrameIdentifiers(std::vector<CefString>& identifiers) override;
  void GetFrameNames(std::vector<CefString>& names) override;

  void AddFrame(CefRefPtr<StandinFrame> frame, bool is_main);
  // The current page's main frame; nullptr before the first one.
  StandinFrame* main_frame() const { return main_frame_.get(); }
  // |frame| (a main frame of this browser) becomes the current page's.
  void SetMainFrame(CefRefPtr<StandinFrame> frame) { main_frame_ = frame; }
  // Forgets a detached frame.
  void RemoveFrame(StandinFrame* frame);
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
