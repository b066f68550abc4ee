// DwmSetWindowAttribute and DwmFlush, resolved at run time: the library must load where the
// compositor's module or its functions are missing.
#include "eme_routines.h"

namespace zel {

void load_dwm() {
  int32_t expected = 0;
  if (!eme_state.dwm_loaded.compare_exchange_strong(expected, 1)) return;
  HMODULE module = GetModuleHandleW(L"dwmapi.dll");
  if (module == nullptr) module = LoadLibraryW(L"dwmapi.dll");
  if (module != nullptr) {
    eme_state.dwm_set_window_attribute.store(
        reinterpret_cast<DwmSetWindowAttributeFn>(reinterpret_cast<void*>(GetProcAddress(module, "DwmSetWindowAttribute"))));
    eme_state.dwm_flush.store(reinterpret_cast<DwmFlushFn>(reinterpret_cast<void*>(GetProcAddress(module, "DwmFlush"))));
  }
  // Without the attribute function a later call tries again. The module stays loaded.
  if (eme_state.dwm_set_window_attribute.load() == nullptr) eme_state.dwm_loaded.exchange(0);
}

}  // namespace zel
