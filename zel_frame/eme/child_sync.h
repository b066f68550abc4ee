// The two sync strategies over the platform seam. Neither allocates: what a sync moves is
// copied into fixed arrays under the lock, and the lock is released before any window moves
// or the window server is asked anything.
#pragma once

#include <cstdint>

#include "sync_platform.h"

namespace zel {

// One batch that moves the chosen children straight to their targets: the first 64 in table
// order, only the four with the largest change inside the host's size/move loop. Returns the
// children moved.
int32_t apply_pending(SyncPlatform& platform, WindowHandle host);

// Clip each child to what it already covers, resize it in place, wait for the compositor,
// fill it, then move it to its target. Every changed child is moved: 64 at a time, each round
// with its own two batches. Returns the children moved.
int32_t two_phase_sync(SyncPlatform& platform, WindowHandle host);

}  // namespace zel
