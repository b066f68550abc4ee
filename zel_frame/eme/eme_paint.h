// The brushes of the browser windows' painting, shared by the paint and colour exports.
#pragma once

#include <windows.h>

namespace zel {

// The process-wide brush of a colour, created once (null if it cannot be created).
HBRUSH brush_of(COLORREF colour);

// The fixed dark colour of hidden browser windows; it does not follow the fill colour.
HBRUSH dark_brush();

// Calls `visit(window)` for every descendant of `window`, all levels.
template <typename Visit>
void for_each_descendant(HWND window, Visit visit) {
  EnumChildWindows(
      window,
      [](HWND descendant, LPARAM context) -> BOOL {
        (*reinterpret_cast<Visit*>(context))(descendant);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&visit));
}

}  // namespace zel
