// The browsers and frames of one simulated renderer process.
//
// As in CEF 143's renderer, a browser object stands for one page (one web view): a
// same-site navigation with the back-forward cache gives the new page a new browser
// object with the same identifier, while the page it left keeps its own in the cache.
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
  // |host| outlives the frame. A sub-frame's |parent| is the main frame of its page.
  StandinFrame(ProcessState* process, FrameHost* host, CefRefPtr<StandinBrowser> browser,
               std::string identifier, bool is_main, std::string url,
               CefRefPtr<StandinFrame> parent);

  // A detached frame (its page was evicted, or its browser closed) is invalid.
  bool IsValid() override { return !detached_; }
  void ExecuteJavaScript(const CefString& code, const CefString& script_url,
                         int start_line) override;
  bool IsMain() override { return is_main_; }
  bool IsFocused() override { return is_main_; }
  CefString GetName() override { return CefString(); }
  CefString GetIdentifier() override { return CefString(identifier_); }
  CefRefPtr<CefFrame> GetParent() override { return parent_; }
  CefString GetURL() override { return CefString(url_); }
  // The browser object of the frame's page; none once the frame is detached.
  CefRefPtr<CefBrowser> GetBrowser() override;
  // The main-world context; created (and announced) first if the frame has none yet.
  CefRefPtr<CefV8Context> GetV8Context() override;
  // Sends the message to the browser process. While the frame is the main frame of a
  // page in the back-forward cache it has no connection to the browser process (which
  // detached it when another main frame replaced it): the message waits in the frame
  // until the page is restored, and goes with the frame if it is evicted. A cached page's
  // sub-frames keep their connection. Messages to any other process are dropped (a
  // renderer cannot address another renderer).
  void SendProcessMessage(CefProcessId target_process,
                          CefRefPtr<CefProcessMessage> message) override;

  const std::string& identifier() const { return identifier_; }
  StandinBrowser* page() const { return browser_.get(); }
  // The main-world context as it stands, never creating one.
  CefRefPtr<CefV8Context> context() const { return context_; }
  void set_url(std::string url) { url_ = std::move(url); }
  void set_context(CefRefPtr<CefV8Context> context) { context_ = context; }
  // Whether a document of the main world has been made in the frame.
  bool had_document() const { return had_document_; }
  void set_had_document() { had_document_ = true; }
  // The page came back from the cache: what waited in the frame goes out now, in order.
  void SendHeldMessages();
  // Drops the context, the parent, the browser and whatever waited to be sent (logged as
  // CEF logs it); the frame stays invalid.
  void Detach();

 private:
  ProcessState* process_;
  FrameHost* host_;
  CefRefPtr<StandinBrowser> browser_;
  std::string identifier_;
  bool is_main_;
  std::string url_;
  CefRefPtr<StandinFrame> parent_;
  CefRefPtr<CefV8Context> context_;
  std::vector<CefRefPtr<CefProcessMessage>> held_;
  bool had_document_ = false;
  bool detached_ = false;
  IMPLEMENT_REFCOUNTING(StandinFrame);
};

// The browser object of one page.
class StandinBrowser : public CefBrowser {
 public:
  explicit StandinBrowser(int identifier) : identifier_(identifier) {}

  // False once its page is gone (evicted, or the browser closed), as CEF's is once its
  // web view is.
  bool IsValid() override { return !closed_; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return false; }
  void Reload() override {}
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}
  int GetIdentifier() override { return identifier_; }
  // Objects are compared: each page of a browser has its own.
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that.get() == this; }
  bool IsPopup() override { return false; }
  bool HasDocument() override { return main_frame_ != nullptr; }
  // This page's main frame, whether the page is current or in the back-forward cache.
  CefRefPtr<CefFrame> GetMainFrame() override { return main_frame_; }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return main_frame_; }
  CefRefPtr<CefFrame> GetFrameByIdentifier(const CefString& identifier) override;
  CefRefPtr<CefFrame> GetFrameByName(const CefString& name) override;
  size_t GetFrameCount() override { return frames_.size(); }
  void GetFrameIdentifiers(std::vector<CefString>& identifiers) override;
  void GetFrameNames(std::vector<CefString>& names) override;

  void AddFrame(CefRefPtr<StandinFrame> frame, bool is_main);
  // The page's main frame; nullptr before it has one.
  StandinFrame* main_frame() const { return main_frame_.get(); }
  const std::vector<CefRefPtr<StandinFrame>>& frames() const { return frames_; }
  bool in_cache() const { return in_cache_; }
  void set_in_cache(bool in_cache) { in_cache_ = in_cache; }
  // The page is gone: its frames are detached and dropped, so nothing keeps the object
  // alive but those who hold it.
  void Close();

 private:
  int identifier_;
  CefRefPtr<StandinFrame> main_frame_;
  std::vector<CefRefPtr<StandinFrame>> frames_;
  bool in_cache_ = false;
  bool closed_ = false;
  IMPLEMENT_REFCOUNTING(StandinBrowser);
};

}  // namespace cef_standin

#endif  // CEF_STANDIN_RUNTIME_BROWSER_FRAME_H_
