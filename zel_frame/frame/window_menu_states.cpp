/*
 * Maps a window style and maximized state to the enabled or grayed state of six window-menu
 * commands.
 */
#include "window_menu_states.h"

#include "frame_geometry.h"

namespace zel {

namespace {
uint32_t state_for(bool enabled) { return enabled ? menu_item_enabled : menu_item_disabled; }
}  // namespace

std::array<MenuItemState, 6> decide_window_menu(uint32_t window_style, bool maximized) {
  const bool thick = (window_style & style::thick_frame) != 0;
  const bool min_box = (window_style & style::minimize_box) != 0;
  const bool max_box = (window_style & style::maximize_box) != 0;
  // Restore is enabled only while maximized; Move, Size and Maximize only while not; Size also
  // needs a thick frame; Close is always enabled.
  return {{{command::restore, state_for(maximized)},
           {command::move, state_for(!maximized)},
           {command::size, state_for(thick && !maximized)},
           {command::minimize, state_for(min_box)},
           {command::maximize, state_for(max_box && !maximized)},
           {command::close, state_for(true)}}};
}

}  // namespace zel
