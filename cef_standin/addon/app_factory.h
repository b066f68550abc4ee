// The application object a simulated renderer process runs: one new one per Renderer.
#ifndef CEF_STANDIN_ADDON_APP_FACTORY_H_
#define CEF_STANDIN_ADDON_APP_FACTORY_H_

#include "include/cef_app.h"

namespace cef_standin {

CefRefPtr<CefApp> CreateRendererApp();

}  // namespace cef_standin

#endif  // CEF_STANDIN_ADDON_APP_FACTORY_H_
