// The brushes of the browser windows' fills and paints, one per colour for the process.
#pragma once

#include <windows.h>

namespace zel {

// The process-wide brush of a colour, created once (null if it cannot be created).
HBRUSH brush_of(COLORREF colour);

// The fixed dark colour of hidden browser windows; it does not follow the fill colour.
HBRUSH dark_brush();

}  // namespace zel
