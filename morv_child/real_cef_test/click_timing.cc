/*
 * Grants a click once one is wanted and the page has painted since it was shown, then at most one
 * retry; clicks_ counts sends, zero to two.
 */
#include "morv_child/real_cef_test/click_timing.h"

namespace real_cef_test {

bool ClickTiming::OnPainted() {
  painted_ = true;
  return SendIfDue();
}

bool ClickTiming::Want() {
  wanted_ = true;
  clicks_ = 0;
  return SendIfDue();
}

bool ClickTiming::OnRetryDue() {
  if (!wanted_ || clicks_ != 1) return false;
  clicks_ = 2;
  return true;
}

bool ClickTiming::SendIfDue() {
  if (!wanted_ || !painted_ || clicks_ != 0) return false;
  clicks_ = 1;
  return true;
}

}  // namespace real_cef_test
