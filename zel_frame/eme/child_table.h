// The host's child table as plain data: lookup, growth and removal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "eme_child.h"

namespace zel {

// Index of the first entry for `hwnd` in table order, or -1 (also for an empty table).
int32_t find_child_index(const EmeChild* children, int32_t count, WindowHandle hwnd);

// Where each registered window stands in a host's table, so that finding a child costs the
// same however many children the host has. A window is registered once per host, so the first
// match in table order is the only one.
class ChildIndex {
 public:
  // The entry's index, or -1.
  int32_t find(WindowHandle hwnd) const;
  // False without memory (the index is then unchanged).
  bool add(WindowHandle hwnd, int32_t index);
  // Deletes entry `index` of the table as remove_entry does and keeps the index in step.
  void remove(EmeChild* children, int32_t* count, int32_t index);

 private:
  std::unordered_map<WindowHandle, int32_t> positions_;
};

// The index's answer when there is one, else the table's first match.
int32_t find_child_index(const EmeChild* children, int32_t count, const ChildIndex* index, WindowHandle hwnd);

// The capacity a full table grows to: twice the old one, at least 16; 0 when the old
// capacity cannot double within a 32-bit count.
int32_t grown_capacity(int32_t capacity);

// Bytes of a table of `capacity` entries, computed without overflow.
size_t table_bytes(int32_t capacity);

// Deletes entry `index` by moving the last entry into its slot; the table order changes.
void remove_entry(EmeChild* children, int32_t* count, int32_t index);

// Registration of a new entry: target and applied bounds equal, nothing pending.
EmeChild new_entry(WindowHandle hwnd, const Bounds& bounds);

// The host gives new target bounds; false when they equal the current target (dirty stays).
bool update_target(EmeChild& child, const Bounds& bounds);

}  // namespace zel
