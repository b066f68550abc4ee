// Routes one import of a loaded module through a replacement, for tests that watch what
// zel_frame.dll asks of the platform: the module's import slot is rewritten in place.
#pragma once

#include <windows.h>

namespace import_slot {

// Points the import `name` of `dll` in `module` at `replacement`; the function it pointed
// at before is stored in `original`. False when the import is not there or the slot cannot
// be written.
bool route_raw(HMODULE module, const char* dll, const char* name, void* replacement, void** original);

template <typename Fn>
bool route(HMODULE module, const char* dll, const char* name, Fn replacement, Fn& original) {
  void* previous = nullptr;
  if (!route_raw(module, dll, name, reinterpret_cast<void*>(replacement), &previous)) return false;
  original = reinterpret_cast<Fn>(previous);
  return true;
}

}  // namespace import_slot
