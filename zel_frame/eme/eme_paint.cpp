// The erase and paint answers of hooked browser windows and the class backgrounds the host
// sets through the colour exports.
#include "brush_cache.h"
#include "descendants.h"
#include "fill_brush.h"
#include "eme_routines.h"

namespace zel {

LRESULT erase_hooked_background(HWND window, WPARAM wparam) {
  RECT client{};
  GetClientRect(window, &client);
  FillRect(reinterpret_cast<HDC>(wparam), &client, get_fill_brush());
  return 1;
}

// The browser's own procedure never sees WM_PAINT: a hidden browser shows the dark colour,
// a visible one only what its compositor draws over the window.
LRESULT paint_hooked_window(HWND window, EmePaintState* state) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  if (state->dark == 1 && dc != nullptr) {
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, dark_brush());
  }
  EndPaint(window, &paint);
  return 0;
}

}  // namespace zel

using namespace zel;

extern "C" {

void zel_eme_darken_browser(void* target, int32_t red, int32_t green, int32_t blue) {
  const HWND window = static_cast<HWND>(target);
  if (window == nullptr) return;
  const COLORREF colour = colour_from_channels(red, green, blue);
  set_class_background(window, colour);
  for_each_descendant(window, [colour](HWND descendant) { set_class_background(descendant, colour); });
}

void zel_eme_suppress_parent_erase(void* target) {
  const HWND window = static_cast<HWND>(target);
  if (window == nullptr) return;
  set_class_fill(window);
  // A style change is sent to the window and waits for its thread: made only when needed.
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const LONG clip = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if ((style & clip) != clip) SetWindowLongW(window, GWL_STYLE, style | clip);
}

}  // extern "C"
