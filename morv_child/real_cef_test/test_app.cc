#include "morv_child/real_cef_test/test_app.h"

#include <utility>

#include "morv_child/real_cef_test/test_plan.h"

namespace real_cef_test {

TestApp::TestApp(std::function<void()> on_context_initialized)
    : on_context_initialized_(std::move(on_context_initialized)) {}

void TestApp::OnBeforeCommandLineProcessing(const CefString& process_type,
                                            CefRefPtr<CefCommandLine> command_line) {
  // The browser process only (an empty type): CI machines have no GPU, and off-screen
  // rendering needs none.
  if (!process_type.empty()) return;
  command_line->AppendSwitch("disable-gpu");
  command_line->AppendSwitch("disable-gpu-compositing");
}

void TestApp::OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) {
  // The browser process registers the scheme itself; the children learn it from the launch
  // file, through morv_child.
  registrar->AddCustomScheme(kScheme, kSchemeOptions);
}

void TestApp::OnContextInitialized() {
  if (on_context_initialized_) on_context_initialized_();
}

}  // namespace real_cef_test
