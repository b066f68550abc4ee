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

// The maximum tracking size after the host's own procedure has answered WM_GETMINMAXINFO:
// on each axis the host's value where it changed what the system offered, else the frame's.
Point decide_max_track_size(const Point& offered, const Point& after_host, const Point& frame);

}  // namespace zel
