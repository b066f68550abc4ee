// Windows form of CefMainArgs.
#ifndef CEF_INCLUDE_INTERNAL_CEF_WIN_H_
#define CEF_INCLUDE_INTERNAL_CEF_WIN_H_

#include <windows.h>

// Holds only the module instance handle.
struct cef_main_args_t {
  HINSTANCE instance;
};

class CefMainArgs : public cef_main_args_t {
 public:
  // Leaves the instance handle null.
  CefMainArgs() : cef_main_args_t{nullptr} {}
  // explicit, so a bare HINSTANCE never converts to CefMainArgs implicitly.
  explicit CefMainArgs(HINSTANCE hInstance) : cef_main_args_t{hInstance} {}
};

#endif  // CEF_INCLUDE_INTERNAL_CEF_WIN_H_
