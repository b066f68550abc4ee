/*
 * Snapshots handles from a child table so that a walk can outlive changes to the table. Each
 * function returns a fresh vector in table order and skips null handles.
 */
#include "table_walk.h"

namespace zel {

std::vector<WindowHandle> unvisited_windows(const EmeChild* children, int32_t count,
                                            const std::unordered_set<WindowHandle>& done) {
  std::vector<WindowHandle> out;
  for (int32_t i = 0; i < count; ++i) {
    const WindowHandle hwnd = children[i].hwnd;
    if (hwnd != nullptr && done.count(hwnd) == 0) out.push_back(hwnd);
  }
  return out;
}

std::vector<WindowHandle> pending_report_windows(const EmeChild* children, int32_t count) {
  std::vector<WindowHandle> out;
  // Only a flag of exactly 1 counts as pending.
  for (int32_t i = 0; i < count; ++i) {
    if (children[i].resize_pending == 1 && children[i].hwnd != nullptr) out.push_back(children[i].hwnd);
  }
  return out;
}

}  // namespace zel
