// Walking a host's child table across calls that may change it (a sent message or a report
// may add, remove or reorder children): the windows to visit are listed once, in table order,
// and each is checked again before its turn, so a walk costs time in proportion to the table.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "eme_child.h"

namespace zel {

// The windows of the table not in `done`, in table order (null handles left out).
std::vector<WindowHandle> unvisited_windows(const EmeChild* children, int32_t count,
                                            const std::unordered_set<WindowHandle>& done);

// The windows with a held-back size report, in table order.
std::vector<WindowHandle> pending_report_windows(const EmeChild* children, int32_t count);

}  // namespace zel
