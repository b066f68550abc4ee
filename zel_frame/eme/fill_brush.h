// The brushes of the browser windows' fills and paints, from one process-wide cache.
#pragma once

#include <windows.h>

namespace zel {

// The fixed dark colour of hidden browser windows; it does not follow the fill colour.
HBRUSH dark_brush();

// Gives the window's class a background brush of `colour`; the brush the class had before
// is given back to the cache (deleted once nothing holds it). When the class cannot be
// changed (the window is gone), the new brush is given back at once.
void set_class_background(HWND window, COLORREF colour);

}  // namespace zel
