// Well-known paths.
#ifndef CEF_INCLUDE_CEF_PATH_UTIL_H_
#define CEF_INCLUDE_CEF_PATH_UTIL_H_

#include "include/cef_base.h"

typedef cef_path_key_t PathKey;

// Retrieves the path for |key|; returns false when it cannot be determined.
bool CefGetPath(PathKey key, CefString& path);

#endif  // CEF_INCLUDE_CEF_PATH_UTIL_H_
