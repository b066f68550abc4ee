// Helpers of CEF's wrapper library.
#ifndef CEF_INCLUDE_WRAPPER_CEF_HELPERS_H_
#define CEF_INCLUDE_WRAPPER_CEF_HELPERS_H_

#include "include/cef_base.h"

// Deletes an object on the renderer's main thread. Everything of the renderer runs on
// that thread here, so the object is deleted at once.
struct CefDeleteOnRenderThread {
  template <typename T>
  static void Destruct(const T* x) {
    delete x;
  }
};

#endif  // CEF_INCLUDE_WRAPPER_CEF_HELPERS_H_
