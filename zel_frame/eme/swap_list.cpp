/*
 * Turns a swap's hide and show lists into one ordered batch of moves. Each shown window is placed
 * at its registered child's target when the child table gives one with a positive size.
 */
#include "swap_list.h"

#include <climits>

namespace zel {

namespace {

// A linear scan that returns the first match, so a handle listed twice in `children` uses its
// earliest target.
const SwapTarget* first_target(const void* hwnd, const SwapTarget* children, int32_t child_count) {
  for (int32_t i = 0; i < child_count; ++i) {
    if (children[i].hwnd == hwnd) return &children[i];
  }
  return nullptr;
}

SwapMove show_move(void* hwnd, const SwapTarget* children, int32_t child_count) {
  const SwapTarget* target = first_target(hwnd, children, child_count);
  // A zero or negative width or height counts as no target: width 0 with height 300 is shown in
  // place with at_target false.
  if (target != nullptr && target->width > 0 && target->height > 0) {
    return {hwnd, target->x, target->y, target->width, target->height, swap_flags::show_at_target, true};
  }
  return {hwnd, 0, 0, 0, 0, swap_flags::show_only, false};
}

}  // namespace

int32_t swap_batch_size(const void* hide, int32_t hide_count, const void* show, int32_t show_count) {
  const int64_t total = static_cast<int64_t>(hide != nullptr ? hide_count : 0) +
                        static_cast<int64_t>(show != nullptr ? show_count : 0);
  // Negative counts can make the total zero or negative, which gives 0: hide_count -5 with
  // show_count 3 sums to -2.
  if (total <= 0) return 0;
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

std::vector<SwapMove> build_swap_moves(void* const* hide, int32_t hide_count, void* const* show, int32_t show_count,
                                       const SwapTarget* children, int32_t child_count) {
  std::vector<SwapMove> moves;
  if (show != nullptr) {
    for (int32_t i = 0; i < show_count; ++i) {
      if (show[i] != nullptr) moves.push_back(show_move(show[i], children, child_count));
    }
  }
  if (hide != nullptr) {
    for (int32_t i = 0; i < hide_count; ++i) {
      if (hide[i] != nullptr) moves.push_back({hide[i], 0, 0, 0, 0, swap_flags::hide, false});
    }
  }
  return moves;
}

}  // namespace zel
