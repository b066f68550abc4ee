// Which moves one swap of visible children puts into its batch, in batch order.
#pragma once

#include <cstdint>
#include <vector>

namespace zel {

// Positioning flags of a swap.
namespace swap_flags {
// No z-order, no activation, show, no owner z-order: a registered child shown at its target.
constexpr uint32_t show_at_target = 0x0254;
// The same without moving or sizing: a window the host has no target for.
constexpr uint32_t show_only = 0x0257;
// Hide in place without redrawing or erasing: what the shown windows cover is painted by them.
constexpr uint32_t hide = 0x239F;
}  // namespace swap_flags

// A registered child's target bounds as the swap sees them.
struct SwapTarget {
  const void* hwnd;
  int32_t x, y, width, height;
};

struct SwapMove {
  void* hwnd;
  int32_t x, y, width, height;
  uint32_t flags;
  bool at_target;  // a registered child shown at its target: its applied bounds follow on success
};

// A negative count is the caller's mistake, whether or not its list is given: the swap is
// refused and changes nothing.
inline bool swap_counts_refused(int32_t hide_count, int32_t show_count) { return hide_count < 0 || show_count < 0; }

// Expected number of batch entries: both counts together, a missing list counting 0.
// Summed in 64 bits, so two huge counts never overflow; 0 when there is nothing to do.
int32_t swap_batch_size(const void* hide, int32_t hide_count, const void* show, int32_t show_count);

// The shows (in list order) and then the hides (in list order); null handles are skipped,
// a negative count reads as an empty list. A shown window is placed at the target of its
// first entry in `children` when that target has a positive size, else shown in place.
std::vector<SwapMove> build_swap_moves(void* const* hide, int32_t hide_count, void* const* show, int32_t show_count,
                                       const SwapTarget* children, int32_t child_count);

}  // namespace zel
