// The library's one lock (frame_lock) and its life cycle, shared by process attach/detach
// and the exports that create or delete it.
#pragma once

namespace zel {

// Initialise frame_lock unless it is ready.
void frame_lock_ensure();

// Delete frame_lock if it is ready.
void frame_lock_release();

// Enter and leave frame_lock, the library's one lock; enter creates it again first when
// zel_cleanup deleted it. The embedded-window tables share it with the frame's counter.
void frame_lock_enter();
void frame_lock_leave();

// Holds frame_lock for a scope. A lock deleted by zel_cleanup is created again first, so a
// host that keeps calling after zel_cleanup never enters a deleted critical section.
class FrameLockScope {
 public:
  FrameLockScope();
  ~FrameLockScope();
  FrameLockScope(const FrameLockScope&) = delete;
  FrameLockScope& operator=(const FrameLockScope&) = delete;
};

}  // namespace zel
