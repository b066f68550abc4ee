// Which window-menu items the frame enables, by window style and maximized state.
#pragma once

#include <array>
#include <cstdint>

namespace zel {

namespace command {
constexpr uint32_t size = 0xF000;
constexpr uint32_t move = 0xF010;
constexpr uint32_t minimize = 0xF020;
constexpr uint32_t maximize = 0xF030;
constexpr uint32_t close = 0xF060;
constexpr uint32_t restore = 0xF120;
}  // namespace command

// Menu item states: a disabled item is also grayed, or it would look clickable and do nothing.
constexpr uint32_t menu_item_enabled = 0;
constexpr uint32_t menu_item_disabled = 3;

constexpr uint32_t window_menu_default_command = command::close;

struct MenuItemState {
  uint32_t command;
  uint32_t state;
};

// In the order the items are set: Restore, Move, Size, Minimize, Maximize, Close.
std::array<MenuItemState, 6> decide_window_menu(uint32_t style, bool maximized);

}  // namespace zel
