/*
 * Finds, grows and removes entries of a host's child table, a flat array of EmeChild kept
 * alongside an optional hash index from window to slot. Removal swaps the last entry into the
 * freed slot, so ChildIndex::remove must reposition that moved window before remove_entry copies
 * it. Lookups through the index check that the slot still holds the window, and fall back to a
 * linear scan when no index is given.
 */
#include "child_table.h"

#include <new>

namespace zel {

namespace {
constexpr int32_t minimum_grown_capacity = 16;
constexpr int32_t largest_doublable = INT32_MAX / 2;
}  // namespace

int32_t find_child_index(const EmeChild* children, int32_t count, WindowHandle hwnd) {
  if (children == nullptr) return -1;
  for (int32_t i = 0; i < count; ++i) {
    if (children[i].hwnd == hwnd) return i;
  }
  return -1;
}

int32_t ChildIndex::find(WindowHandle hwnd) const {
  const auto found = positions_.find(hwnd);
  return found == positions_.end() ? -1 : found->second;
}

bool ChildIndex::add(WindowHandle hwnd, int32_t index) {
  try {
    positions_[hwnd] = index;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void ChildIndex::remove(EmeChild* children, int32_t* count, int32_t index) {
  if (children == nullptr || index < 0 || index >= *count) return;
  const int32_t last = *count - 1;
  positions_.erase(children[index].hwnd);
  // This must run before remove_entry, which copies the last entry over `index` and clears the
  // last slot.
  if (index != last) positions_[children[last].hwnd] = index;  // the key exists: no allocation
  remove_entry(children, count, index);
}

int32_t find_child_index(const EmeChild* children, int32_t count, const ChildIndex* index, WindowHandle hwnd) {
  if (index == nullptr) return find_child_index(children, count, hwnd);
  const int32_t found = index->find(hwnd);
  // A stale or out-of-range answer from the index gives -1 rather than another window's slot.
  return found >= 0 && found < count && children[found].hwnd == hwnd ? found : -1;
}

int32_t grown_capacity(int32_t capacity) {
  // Example: 8 doubles to 16, 0 is raised to 16, and 1073741824 exceeds INT32_MAX / 2 and gives 0.
  if (capacity < 0 || capacity > largest_doublable) return 0;
  const int32_t doubled = capacity * 2;
  return doubled < minimum_grown_capacity ? minimum_grown_capacity : doubled;
}

size_t table_bytes(int32_t capacity) {
  if (capacity <= 0) return 0;
  return static_cast<size_t>(capacity) * sizeof(EmeChild);
}

void remove_entry(EmeChild* children, int32_t* count, int32_t index) {
  if (children == nullptr || index < 0 || index >= *count) return;
  const int32_t last = *count - 1;
  if (index != last) children[index] = children[last];
  children[last] = EmeChild{};
  *count = last;
}

EmeChild new_entry(WindowHandle hwnd, const Bounds& bounds) {
  EmeChild child{};
  child.hwnd = hwnd;
  set_target(child, bounds);
  set_applied(child, bounds);
  return child;
}

bool update_target(EmeChild& child, const Bounds& bounds) {
  if (target_of(child) == bounds) return false;
  set_target(child, bounds);
  child.dirty = 1;
  return true;
}

}  // namespace zel
