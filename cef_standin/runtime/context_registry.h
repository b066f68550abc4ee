// Numbers of the V8 contexts, for the records tests read.
#ifndef CEF_STANDIN_RUNTIME_CONTEXT_REGISTRY_H_
#define CEF_STANDIN_RUNTIME_CONTEXT_REGISTRY_H_

#include "include/cef_v8.h"

namespace cef_standin {

void RegisterContextId(const CefV8Context* context, int id);
void UnregisterContextId(const CefV8Context* context);
// 0 for a context the runtime did not number.
int ContextIdOf(const CefV8Context* context);

}  // namespace cef_standin

#endif  // CEF_STANDIN_RUNTIME_CONTEXT_REGISTRY_H_
