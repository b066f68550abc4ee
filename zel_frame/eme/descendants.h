// Visiting every descendant of a window, all levels, with a lambda.
#pragma once

#include <windows.h>

namespace zel {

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
