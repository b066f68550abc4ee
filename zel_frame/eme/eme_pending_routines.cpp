// Stand-ins for the visibility, painting and input routines until their own files exist:
// plain pass-through behaviour so the library links and the registry and geometry run.
#include "eme_routines.h"

namespace zel {

HBRUSH fill_brush_current() {
  HBRUSH brush = eme_state.fill_brush.load();
  if (brush != nullptr) return brush;
  HBRUSH created = CreateSolidBrush(eme_state.fill_color.load());
  if (!eme_state.fill_brush.compare_exchange_strong(brush, created)) {
    DeleteObject(created);
    return brush;
  }
  return created;
}

void note_show_window(EmePaintState* /*state*/, WPARAM /*wparam*/) {}

void note_hiding(EmePaintState* /*state*/, const WINDOWPOS& /*pos*/) {}

void filter_hidden_show(HWND /*window*/, WINDOWPOS& /*pos*/) {}

bool refuse_activation(HWND /*window*/, UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/, LRESULT* /*result*/) {
  return false;
}

bool forward_key(HWND /*window*/, UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/, LRESULT* /*result*/) {
  return false;
}

LRESULT erase_hooked_background(HWND window, WPARAM wparam) {
  RECT client{};
  GetClientRect(window, &client);
  FillRect(reinterpret_cast<HDC>(wparam), &client, get_fill_brush());
  return 1;
}

LRESULT paint_hooked_window(HWND window, EmePaintState* /*state*/) {
  PAINTSTRUCT paint{};
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
  return 0;
}

bool is_size_report(HWND /*window*/, UINT /*message*/, LPARAM /*lparam*/) { return false; }

void report_resize(HWND /*window*/) {}

}  // namespace zel

extern "C" {

void zel_eme_show_child(void* /*child*/) {}
void zel_eme_hide_child(void* /*child*/) {}
int32_t zel_eme_swap_children(void* /*host*/, void* const* /*hide*/, int32_t /*hide_count*/, void* const* /*show*/,
                              int32_t /*show_count*/) {
  return 0;
}
void zel_eme_cloak_child(void* /*window*/) {}
void zel_eme_uncloak_child(void* /*window*/) {}
void zel_eme_darken_browser(void* /*window*/, int32_t /*red*/, int32_t /*green*/, int32_t /*blue*/) {}
void zel_eme_set_fill_color(int32_t /*red*/, int32_t /*green*/, int32_t /*blue*/) {}
int32_t zel_eme_get_fill_color(void) { return static_cast<int32_t>(zel::eme_state.fill_color.load()); }
void zel_eme_suppress_parent_erase(void* /*window*/) {}
void zel_eme_set_drag_mode(void* /*host*/, int32_t /*enabled*/) {}
int32_t zel_eme_set_swing_text_focused(int32_t focused) {
  zel::eme_state.text_focused.store(focused != 0 ? 1 : 0);
  return focused != 0 ? 1 : 0;
}
void zel_eme_set_was_resized_callback(WasResizedCallback callback) { zel::eme_state.resized_callback.store(callback); }
void zel_eme_force_was_resized(void* /*child*/) {}

}  // extern "C"
