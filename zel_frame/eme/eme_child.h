// One registered browser window in a host's child table, as plain data: the table's decisions
// (candidate selection, growth, removal) work on it without Windows.
#pragma once

#include <cstdint>

// The platform's window handle type (HWND is a pointer to this struct under STRICT), named
// here so that the platform-free code holds real handles without including windows.h.
struct HWND__;

namespace zel {

using WindowHandle = HWND__*;

// Position in the parent's client coordinates and size, physical pixels.
struct Bounds {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

inline bool operator==(const Bounds& a, const Bounds& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

struct EmeChild {
  WindowHandle hwnd;
  int32_t x;  // target bounds, as last given by the host
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t applied_x;  // bounds the library last put into effect
  int32_t applied_y;
  int32_t applied_width;
  int32_t applied_height;
  int32_t dirty;           // target changed, waiting for a sync
  int32_t resize_pending;  // size change seen in drag mode, reported when it ends
  int32_t destroyed;       // the library saw the window destroyed: no sync moves it again
};

inline Bounds target_of(const EmeChild& child) { return {child.x, child.y, child.width, child.height}; }
inline Bounds applied_of(const EmeChild& child) {
  return {child.applied_x, child.applied_y, child.applied_width, child.applied_height};
}
inline void set_target(EmeChild& child, const Bounds& b) {
  child.x = b.x;
  child.y = b.y;
  child.width = b.width;
  child.height = b.height;
}
inline void set_applied(EmeChild& child, const Bounds& b) {
  child.applied_x = b.x;
  child.applied_y = b.y;
  child.applied_width = b.width;
  child.applied_height = b.height;
}

}  // namespace zel
