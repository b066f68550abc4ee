// Registration of custom schemes at process start-up.
#ifndef CEF_INCLUDE_CEF_SCHEME_H_
#define CEF_INCLUDE_CEF_SCHEME_H_

#include "include/cef_base.h"

// Given to CefApp::OnRegisterCustomSchemes; valid only during that call.
class CefSchemeRegistrar : public CefBaseScoped {
 public:
  // |options| is a combination of the cef_scheme_options_t flags. Returns false on error.
  virtual bool AddCustomScheme(const CefString& scheme_name, int options) = 0;
};

#endif  // CEF_INCLUDE_CEF_SCHEME_H_
