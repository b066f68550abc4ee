/*
 * Decides which non-client mouse messages over host-drawn title-bar areas pass on as client
 * messages, and rewrites their coordinates to window-relative ones.
 */
#include "client_mouse.h"

namespace zel {

bool forwards_mouse_move(uint64_t h) {
  return h == hit::caption || h == hit::sysmenu || h == hit::min_button || h == hit::max_button || h == hit::close;
}

bool forwards_button(uint64_t h) { return h == hit::min_button || h == hit::max_button || h == hit::close; }

bool opens_window_menu(uint64_t h) { return h == hit::caption || h == hit::sysmenu; }

int64_t client_mouse_lparam(int64_t nc_lparam, const Rect& window) {
  const auto bits = static_cast<uint64_t>(nc_lparam);
  // The unsigned subtraction wraps within 16 bits, so screen x 100 against a left edge of 140
  // gives 0xFFD8, which reads as -40 as a signed word.
  const auto x = static_cast<uint16_t>((bits & 0xFFFF) - static_cast<uint32_t>(window.left));
  const auto y = static_cast<uint16_t>(((bits >> 16) & 0xFFFF) - static_cast<uint32_t>(window.top));
  const uint32_t packed = (static_cast<uint32_t>(y) << 16) | x;
  // The int32 cast sign-extends a negative y into the 64-bit result.
  return static_cast<int32_t>(packed);
}

}  // namespace zel
