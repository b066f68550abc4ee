// in_batch: how many of the library's own positionings are running right now. A count, not
// a flag: a positioning started from a callback inside another one (a sync from a resize
// report during a commit, a posted sync ending during a caller's batch) must not end the
// outer one's permission to move its children.
#pragma once

#include <cstdint>

namespace zel {

void in_batch_raise();
void in_batch_lower();
int32_t in_batch_count();

// Positive while the library positions children: the filters let such moves through.
inline bool library_positioning() { return in_batch_count() > 0; }

// Raises in_batch for a scope; lowered on every way out.
class PositioningScope {
 public:
  PositioningScope() { in_batch_raise(); }
  ~PositioningScope() { in_batch_lower(); }
  PositioningScope(const PositioningScope&) = delete;
  PositioningScope& operator=(const PositioningScope&) = delete;
};

}  // namespace zel
