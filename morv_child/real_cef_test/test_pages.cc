/*
 * Serves every page of the run from resources built into the executable. A URL is cut down to its
 * last path segment, and PageSourceFor maps that name to the HTML or script resource.
 * TestPageFactory::Create wraps the resource's bytes in a stream handler, or answers 404.
 * RegisterTestPages installs one shared factory for both the custom scheme and the intercepted
 * https host.
 */
#include "morv_child/real_cef_test/test_pages.h"

#include <windows.h>

#include "include/cef_request.h"
#include "include/cef_stream.h"
#include "include/wrapper/cef_stream_resource_handler.h"
#include "morv_child/real_cef_test/test_plan.h"

namespace real_cef_test {

namespace {

// The pages of the run share one document; page.js plays each one's part.
constexpr const char* kPageNames[] = {"first.html",  "a.html",       "b.html",
                                      "keeper.html", "refused.html", "popup.html"};

std::string FileNameOf(const std::string& url) {
  const size_t end = url.find_first_of("?#");
  const std::string path = url.substr(0, end);
  return path.substr(path.find_last_of('/') + 1);
}

// Looks only in the running executable's own module; a resource that is missing or cannot be
// locked gives null, which Create turns into a 404.
CefRefPtr<CefStreamReader> ResourceStream(const wchar_t* name) {
  const HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return nullptr;
  return CefStreamReader::CreateForData(data, SizeofResource(module, found));
}

}  // namespace

PageSource PageSourceFor(const std::string& url) {
  const std::string name = FileNameOf(url);
  if (name == "page.js") return {kPageScriptResource, "text/javascript"};
  for (const char* page : kPageNames) {
    if (name == page) return {kPageHtmlResource, "text/html"};
  }
  return {};
}

CefRefPtr<CefResourceHandler> TestPageFactory::Create(CefRefPtr<CefBrowser> /*browser*/,
                                                      CefRefPtr<CefFrame> /*frame*/,
                                                      const CefString& /*scheme_name*/,
                                                      CefRefPtr<CefRequest> request) {
  const PageSource source = PageSourceFor(request->GetURL().ToString());
  CefRefPtr<CefStreamReader> stream = source.resource ? ResourceStream(source.resource) : nullptr;
  if (!stream) {
    // sizeof counts the terminating NUL, so the body is 10 - 1 = 9 bytes; the array is static, so
    // its bytes live for the whole process whatever the reader does with them.
    static char not_found[] = "not found";
    return new CefStreamResourceHandler(
        404, "Not Found", "text/plain", CefResponse::HeaderMap(),
        CefStreamReader::CreateForData(not_found, sizeof not_found - 1));
  }
  return new CefStreamResourceHandler(source.mime_type, stream);
}

void RegisterTestPages() {
  CefRefPtr<TestPageFactory> factory(new TestPageFactory());
  // An empty domain makes the custom scheme's factory answer every host, while https is claimed
  // only for kHttpsHost; both registrations share the one factory object.
  CefRegisterSchemeHandlerFactory(kScheme, "", factory);
  CefRegisterSchemeHandlerFactory("https", kHttpsHost, factory);
}

}  // namespace real_cef_test
