/*
 * Shows the window menu at a screen point, with its items set for the current style and maximized
 * state, and posts the chosen command.
 */
#include "frame_routines.h"
#include "window_menu_states.h"

namespace zel {

static_assert(sizeof(MENUITEMINFOW) == 80, "the x64 MENUITEMINFOW");

void show_system_menu(HWND hwnd, int32_t x, int32_t y) {
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (menu == nullptr) return;
  const auto window_style = static_cast<uint32_t>(GetWindowLongW(hwnd, GWL_STYLE));
  const bool maximized = IsZoomed(hwnd) != FALSE;

  for (const MenuItemState& item : decide_window_menu(window_style, maximized)) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE;
    info.fState = item.state;
    SetMenuItemInfoW(menu, item.command, FALSE, &info);
  }
  SetMenuDefaultItem(menu, window_menu_default_command, FALSE);

  // TPM_RETURNCMD returns the chosen command instead of sending it; 0 means the menu was
  // dismissed, so nothing is posted.
  const auto chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, x, y, 0, hwnd, nullptr));
  if (chosen != 0) PostMessageW(hwnd, WM_SYSCOMMAND, chosen, 0);
}

}  // namespace zel
