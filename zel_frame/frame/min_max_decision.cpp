#include "min_max_decision.h"

#include <cstdlib>

namespace zel {

namespace {
// Room beyond the monitor so that a window can be dragged larger than the screen, as the
// system frame allows.
constexpr int32_t track_slack = 500;
}  // namespace

MaxPlacement decide_max_placement(const Rect& monitor, const Rect& work) {
  MaxPlacement p{};
  p.max_position = {std::abs(work.left - monitor.left), std::abs(work.top - monitor.top)};
  p.max_size = {work.right - work.left, work.bottom - work.top};
  p.max_track_size = {monitor.right - monitor.left + track_slack, monitor.bottom - monitor.top + track_slack};
  return p;
}

Point decide_max_track_size(const Point& offered, const Point& after_host, const Point& frame) {
  return {after_host.x != offered.x ? after_host.x : frame.x, after_host.y != offered.y ? after_host.y : frame.y};
}

}  // namespace zel
