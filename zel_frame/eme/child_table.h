// The host's child table as plain data: lookup, growth and removal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "eme_child.h"

namespace zel {

// Index of the first entry for `hwnd` in table order, or -1 (also for an empty table).
int32_t find_child_index(const EmeChild* children, int32_t count, WindowHandle hwnd);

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
