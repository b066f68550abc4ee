/*
 * Maps V8 context pointers to ids in one process-wide map; registering a context again overwrites
 * its id, and unregistered contexts answer 0.
 */
#include "runtime/context_registry.h"

#include <map>

namespace cef_standin {
namespace {
std::map<const CefV8Context*, int>& Registry() {
  // Allocated once and never deleted, so the map is never destroyed at exit.
  static auto* registry = new std::map<const CefV8Context*, int>();
  return *registry;
}
}  // namespace

void RegisterContextId(const CefV8Context* context, int id) { Registry()[context] = id; }
void UnregisterContextId(const CefV8Context* context) { Registry().erase(context); }
int ContextIdOf(const CefV8Context* context) {
  auto it = Registry().find(context);
  return it == Registry().end() ? 0 : it->second;
}

}  // namespace cef_standin
