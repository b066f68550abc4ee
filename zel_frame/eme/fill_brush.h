// The brushes of the browser windows' fills and paints, and the class backgrounds the host
// asks for.
#pragma once

#include <windows.h>

namespace zel {

// The fixed dark colour of hidden browser windows; it does not follow the fill colour.
HBRUSH dark_brush();

// Gives the window's class a background brush of `colour` of its own. The brush the class had
// before is deleted when the library made it for the class; any other is its owner's. Nothing
// changes when the class already has the library's brush of that colour, or when the class
// cannot be changed (the window is gone).
void set_class_background(HWND window, COLORREF colour);

}  // namespace zel
