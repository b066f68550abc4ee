// Process entry of every Chromium child process of the host.
#include <windows.h>

#include "include/cef_app.h"
#include "morv_child/child_app.h"

int APIENTRY WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                     int /*show*/) {
  // CEF reads the command line of the process itself; only the instance is passed on.
  const CefMainArgs main_args(instance);
  int exit_code;
  {
    CefRefPtr<ChildApp> app(new ChildApp());
    exit_code = CefExecuteProcess(main_args, app.get(), nullptr);
  }
  // Negative too (no child-process type on the command line): CEF's answer is the exit code.
  return exit_code;
}
