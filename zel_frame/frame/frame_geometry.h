// Plain geometry and constants shared by the frame's platform-free decisions.
#pragma once

#include <cstdint>

namespace zel {

// A rectangle in physical pixels (screen or window-relative, as each user says).
struct Rect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct Point {
  int32_t x;
  int32_t y;
};

inline bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

// Hit-test codes the frame answers; no other code is ever answered.
namespace hit {
constexpr int32_t client = 1;
constexpr int32_t caption = 2;
constexpr int32_t sysmenu = 3;
constexpr int32_t min_button = 8;
constexpr int32_t max_button = 9;
constexpr int32_t top = 12;
constexpr int32_t top_left = 13;
constexpr int32_t top_right = 14;
constexpr int32_t close = 20;
}  // namespace hit

// Window style bits the decisions look at.
namespace style {
constexpr uint32_t maximized = 0x01000000;
constexpr uint32_t thick_frame = 0x00040000;
constexpr uint32_t minimize_box = 0x00020000;
constexpr uint32_t maximize_box = 0x00010000;
constexpr uint32_t clip_siblings_and_children = 0x06000000;
}  // namespace style

constexpr int32_t default_dpi = 96;

}  // namespace zel
