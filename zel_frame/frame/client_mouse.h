// Non-client mouse messages over the host's title bar that reach the host as client messages.
#pragma once

#include <cstdint>

#include "frame_geometry.h"

namespace zel {

// WM_NCMOUSEMOVE over caption, system-menu or button areas: the host tracks hover itself.
bool forwards_mouse_move(uint64_t hit_code);

// WM_NCLBUTTONDOWN/UP over the minimize, maximize or close areas: the host draws and runs
// these buttons, so the system must not start its own button tracking.
bool forwards_button(uint64_t hit_code);

// WM_NCRBUTTONUP over caption or system-menu area opens the window menu.
bool opens_window_menu(uint64_t hit_code);

// The client-message LPARAM for a non-client LPARAM: coordinates relative to the window
// rectangle's top-left corner, in 16-bit arithmetic, sign-extended like a real LPARAM.
int64_t client_mouse_lparam(int64_t nc_lparam, const Rect& window);

}  // namespace zel
