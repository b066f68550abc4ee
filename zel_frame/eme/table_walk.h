// Walking a host's child table across calls that may change it (a sent message or a report
// may add, remove or reorder children): each step starts from the table as it is now.
#pragma once

#include <cstdint>
#include <vector>

#include "eme_child.h"

namespace zel {

// Index of the first entry in table order with a window not in `done`, or -1. A removal
// moves the last entry into the removed slot, so a plain index would skip it; the windows
// already handled are what tells the next one.
int32_t next_unvisited(const EmeChild* children, int32_t count, const std::vector<WindowHandle>& done);

// Index of the first entry in table order with a held-back size report and a window, or -1.
int32_t next_pending_report(const EmeChild* children, int32_t count);

}  // namespace zel
