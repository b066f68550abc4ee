// Runtime-side access to value containers.
#ifndef CEF_STANDIN_RUNTIME_VALUES_ACCESS_H_
#define CEF_STANDIN_RUNTIME_VALUES_ACCESS_H_

#include "include/cef_values.h"

namespace cef_standin {

// Makes a container and everything inside it read-only, as CEF hands received values over.
void MarkReadOnly(CefRefPtr<CefListValue> list);
void MarkReadOnly(CefRefPtr<CefDictionaryValue> dict);

}  // namespace cef_standin

#endif  // CEF_STANDIN_RUNTIME_VALUES_ACCESS_H_
