// The pages of the run, served by the test's browser process from its own resources: under
// the launch file's custom scheme and under an https host that the test intercepts.
#ifndef MORV_CHILD_REAL_CEF_TEST_TEST_PAGES_H_
#define MORV_CHILD_REAL_CEF_TEST_TEST_PAGES_H_

#include <string>

#include "include/cef_scheme.h"

namespace real_cef_test {

// Resource names in real_cef_test.rc.
inline constexpr wchar_t kPageHtmlResource[] = L"PAGE_HTML";
inline constexpr wchar_t kPageScriptResource[] = L"PAGE_JS";

// What a URL of the run is served from: the resource and its MIME type, or nothing (404).
struct PageSource {
  const wchar_t* resource = nullptr;
  const char* mime_type = nullptr;
};
PageSource PageSourceFor(const std::string& url);

class TestPageFactory : public CefSchemeHandlerFactory {
 public:
  TestPageFactory() = default;
  TestPageFactory(const TestPageFactory&) = delete;
  TestPageFactory& operator=(const TestPageFactory&) = delete;

  // Called on CEF's IO thread; the resources are read-only for the life of the process.
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                       const CefString& scheme_name,
                                       CefRefPtr<CefRequest> request) override;

 private:
  ~TestPageFactory() override = default;

  IMPLEMENT_REFCOUNTING(TestPageFactory);
};

// Both factories, for the custom scheme (every host) and for the https host. After
// CefInitialize, on the UI thread.
void RegisterTestPages();

}  // namespace real_cef_test

#endif  // MORV_CHILD_REAL_CEF_TEST_TEST_PAGES_H_
