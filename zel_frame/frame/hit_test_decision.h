// Which part of the window a screen point hits, decided from gathered facts.
#pragma once

#include <cstdint>

#include "frame_geometry.h"
#include "frame_layout.h"

namespace zel {

struct HitTestFacts {
  Rect window;  // window rectangle, screen coordinates
  Point point;  // the WM_NCHITTEST point, screen coordinates
  uint32_t style;  // the window style; WS_MAXIMIZE says whether the window is maximized
  int32_t dpi;        // for the conversion to 96-DPI units
  int32_t thickness;  // resize-border thickness, physical pixels
  FrameLayout layout;
  bool has_caption_test;
};

// Either a final code, or a request to ask the host's caption test at the logical point;
// the host is asked only for points inside the caption band that nothing else claims.
struct HitTestDecision {
  int32_t code;
  bool ask_caption;
  int32_t logical_x;
  int32_t logical_y;
};

HitTestDecision decide_hit_test(const HitTestFacts& facts);

// The code for a point the caption test was asked about.
int32_t hit_code_for_caption_answer(int32_t caption_test_result);

// The signed 16-bit screen coordinates packed into a mouse message's LPARAM.
Point point_from_lparam(int64_t lparam);

}  // namespace zel
