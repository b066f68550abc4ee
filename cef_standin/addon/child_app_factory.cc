// morv_renderer.node runs the subprocess's own application object.
#include "addon/app_factory.h"
#include "morv_child/child_app.h"

namespace cef_standin {

CefRefPtr<CefApp> CreateRendererApp() { return new ChildApp(); }

}  // namespace cef_standin
