// Cloaking with the desktop compositor, through the run-time resolved DwmSetWindowAttribute:
// without it (a missing module or function) cloaking does nothing.
#include "descendants.h"
#include "eme_routines.h"

namespace zel {

namespace {

constexpr DWORD attribute_cloak = 13;  // DWMWA_CLOAK

void set_cloak(HWND window, DWORD cloaked) {
  if (window == nullptr) return;
  load_dwm();
  const DwmSetWindowAttributeFn set_attribute = eme_state.dwm_set_window_attribute.load();
  if (set_attribute == nullptr) return;
  set_attribute(window, attribute_cloak, &cloaked, sizeof(cloaked));
  for_each_descendant(window, [set_attribute, &cloaked](HWND descendant) {
    set_attribute(descendant, attribute_cloak, &cloaked, sizeof(cloaked));
  });
}

}  // namespace

}  // namespace zel

extern "C" {

void zel_eme_cloak_child(void* window) { zel::set_cloak(static_cast<HWND>(window), 1); }

void zel_eme_uncloak_child(void* window) { zel::set_cloak(static_cast<HWND>(window), 0); }

}  // extern "C"
