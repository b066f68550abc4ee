#include "table_walk.h"

#include <algorithm>

namespace zel {

int32_t next_unvisited(const EmeChild* children, int32_t count, const std::vector<WindowHandle>& done) {
  for (int32_t i = 0; i < count; ++i) {
    const WindowHandle hwnd = children[i].hwnd;
    if (hwnd != nullptr && std::find(done.begin(), done.end(), hwnd) == done.end()) return i;
  }
  return -1;
}

int32_t next_pending_report(const EmeChild* children, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (children[i].resize_pending == 1 && children[i].hwnd != nullptr) return i;
  }
  return -1;
}

}  // namespace zel
