// How a hooked browser window's paint state and visibility requests change: hidden browser
// windows paint dark, and a child the host hid is shown only by the library itself.
#pragma once

#include <cstdint>

namespace zel {

namespace position_flag {
constexpr uint32_t no_size = 0x0001;
constexpr uint32_t show_window = 0x0040;
constexpr uint32_t hide_window = 0x0080;
}  // namespace position_flag

// WM_SHOWWINDOW with this wParam turns the paint state dark (a hide does; a show does not clear it).
inline bool darkens_on_show_window(uint64_t wparam) { return wparam == 0; }

// WM_WINDOWPOSCHANGING with these flags turns the paint state dark.
inline bool darkens_on_position_change(uint32_t flags) { return (flags & position_flag::hide_window) != 0; }

// The flags a show request keeps: outside the library's own batches, a child the host
// marked hidden loses the show.
uint32_t filter_outside_show(uint32_t flags, bool in_batch, bool managed_hidden);

enum class ResizeReport { none, hold_back, report_now };

// After WM_WINDOWPOSCHANGED: a size change of a registered child is reported now, or held
// back until drag mode ends. Windows inside a child are never reported.
ResizeReport resize_report_decision(bool window_pos_changed, bool managed, bool has_window_pos, uint32_t flags,
                                    bool drag_mode);

}  // namespace zel
