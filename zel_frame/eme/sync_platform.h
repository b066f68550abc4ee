// What a sync needs from the platform: the host's table (looked up again by its property
// every time), the library's lock, and a batch of window positions. The Win32 form wraps
// DeferWindowPos; the tests' form records the calls.
#pragma once

#include <cstdint>

#include "child_table.h"
#include "eme_child.h"

namespace zel {

// Positioning flags of the syncs (the platform's SWP_* values).
namespace swp {
constexpr uint32_t no_size = 0x0001;
constexpr uint32_t no_move = 0x0002;
constexpr uint32_t no_zorder = 0x0004;
constexpr uint32_t no_activate = 0x0010;
constexpr uint32_t show_window = 0x0040;
constexpr uint32_t no_copy_bits = 0x0100;
constexpr uint32_t no_owner_zorder = 0x0200;
}  // namespace swp

constexpr uint32_t move_and_size_flags = swp::no_zorder | swp::no_activate | swp::no_copy_bits | swp::no_owner_zorder;
constexpr uint32_t size_in_place_flags = move_and_size_flags | swp::no_move;
static_assert(move_and_size_flags == 0x0314, "move-and-size");
static_assert(size_in_place_flags == 0x0316, "size-in-place");

// What a clip replaced, to be put back when it goes: the window's own region (the platform's
// handle, owned by the memo) or none, and a copy of the clip to tell whether the window has set
// another region of its own meanwhile.
struct ClipMemo {
  void* own_region;
  void* clip;
};

// A host's table as it stands at one moment; valid only while the lock is held.
struct HostTable {
  EmeChild* children;
  int32_t count;
  int32_t in_size_move;
  const ChildIndex* index;  // may be null: lookups then scan the table
};

class SyncPlatform {
 public:
  // The library's lock guards every host record and table.
  virtual void lock_tables() = 0;
  virtual void unlock_tables() = 0;
  // The host's table, found again through the host's property; false when the host is not
  // installed (any more). Only with the lock held.
  virtual bool find_table(WindowHandle host, HostTable* table) = 0;
  // The library knows, without asking the window server, that the window exists: it runs the
  // library's procedure, whose destruction would reach the library. Fit for use under the lock.
  virtual bool known_alive(WindowHandle window) = 0;
  // The window still exists and can be positioned. May ask the window server: never under the
  // lock. Sends no message.
  virtual bool window_exists(WindowHandle window) = 0;
  // The window of one of the host's children is gone although no message told the library (its
  // thread ended): its entry is marked destroyed and what the library kept for it is dropped.
  // Never under the lock; may post messages.
  virtual void forget_dead(WindowHandle host, WindowHandle window) = 0;

  virtual bool begin_batch(int32_t expected) = 0;
  // False: the entry could not be added and the platform has dropped the whole batch.
  virtual bool add_to_batch(WindowHandle window, const Bounds& bounds, uint32_t flags) = 0;
  // All entries take effect together; sends the windows' position messages.
  virtual void commit_batch() = 0;
  // Forgets a batch after a failed add; nothing of it takes effect.
  virtual void abandon_batch() = 0;

  // The window's current outer size.
  virtual bool window_size(WindowHandle window, int32_t* width, int32_t* height) = 0;
  // Clips the window to (0, 0, width, height), within its own region if it has one, without
  // redrawing; false when not clipped. `memo` remembers what to put back.
  virtual bool clip_window(WindowHandle window, int32_t width, int32_t height, ClipMemo* memo) = 0;
  // Puts the window's own region (or none) back, unless the window set another meanwhile.
  virtual void unclip_window(WindowHandle window, const ClipMemo& memo) = 0;
  // Paints the window's client area with the fill colour.
  virtual void fill_window(WindowHandle window) = 0;
  // Waits for the compositor's next frame, when the platform has one.
  virtual void flush_compositor() = 0;

 protected:
  ~SyncPlatform() = default;
};

// Holds the library's lock for a scope.
class TableLock {
 public:
  explicit TableLock(SyncPlatform& platform) : platform_(platform) { platform_.lock_tables(); }
  ~TableLock() { platform_.unlock_tables(); }
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;

 private:
  SyncPlatform& platform_;
};

}  // namespace zel
