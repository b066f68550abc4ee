// The library's one lock (frame_lock).
#pragma once

namespace zel {

// Makes sure frame_lock exists. It is created once, at process attach at the latest, and
// lives as long as the library is loaded (zel_cleanup does not delete it), so a window
// procedure or a posted sync running on another thread never meets a deleted or re-created
// lock.
void frame_lock_ensure();

// Enter and leave frame_lock, the library's one lock. The embedded-window tables share it
// with the frame's counter.
void frame_lock_enter();
void frame_lock_leave();

// Holds frame_lock for a scope.
class FrameLockScope {
 public:
  FrameLockScope();
  ~FrameLockScope();
  FrameLockScope(const FrameLockScope&) = delete;
  FrameLockScope& operator=(const FrameLockScope&) = delete;
};

}  // namespace zel
