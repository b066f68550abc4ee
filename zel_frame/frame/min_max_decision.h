// Maximized placement and tracking limits (WM_GETMINMAXINFO), from the monitor's rectangles.
#pragma once

#include "frame_geometry.h"

namespace zel {

struct MaxPlacement {
  Point max_position;  // relative to the monitor
  Point max_size;
  Point max_track_size;
};

MaxPlacement decide_max_placement(const Rect& monitor, const Rect& work);

}  // namespace zel
