/*
 * Pure decisions on a hooked window's position messages: which show requests are stripped, and
 * whether a size change is reported.
 */
#include "visibility_decision.h"

namespace zel {

uint32_t filter_outside_show(uint32_t flags, bool in_batch, bool managed_hidden) {
  if (!in_batch && managed_hidden && (flags & position_flag::show_window) != 0) {
    return flags & ~position_flag::show_window;
  }
  return flags;
}

ResizeReport resize_report_decision(bool window_pos_changed, bool managed, bool has_window_pos, uint32_t flags,
                                    bool drag_mode) {
  // A message carrying the no-size flag did not resize the window, so nothing is reported.
  if (!window_pos_changed || !managed || !has_window_pos || (flags & position_flag::no_size) != 0) {
    return ResizeReport::none;
  }
  return drag_mode ? ResizeReport::hold_back : ResizeReport::report_now;
}

}  // namespace zel
