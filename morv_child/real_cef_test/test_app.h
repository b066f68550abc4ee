// The application object of the test's browser process: the custom scheme registered as
// morv_child registers it from the launch file, switches for a machine without a GPU, and
// the start of the run once CEF is up.
#ifndef MORV_CHILD_REAL_CEF_TEST_TEST_APP_H_
#define MORV_CHILD_REAL_CEF_TEST_TEST_APP_H_

#include <functional>

#include "include/cef_app.h"
#include "include/cef_browser_process_handler.h"

namespace real_cef_test {

class TestApp : public CefApp, public CefBrowserProcessHandler {
 public:
  // `on_context_initialized` runs on the UI thread once CEF has initialised.
  explicit TestApp(std::function<void()> on_context_initialized);
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;

  // CefApp
  void OnBeforeCommandLineProcessing(const CefString& process_type,
                                     CefRefPtr<CefCommandLine> command_line) override;
  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override;
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }

  // CefBrowserProcessHandler
  void OnContextInitialized() override;

 private:
  ~TestApp() override = default;

  std::function<void()> on_context_initialized_;

  IMPLEMENT_REFCOUNTING(TestApp);
};

}  // namespace real_cef_test

#endif  // MORV_CHILD_REAL_CEF_TEST_TEST_APP_H_
