#include "child_sync.h"

#include "batch_count.h"
#include "child_table.h"
#include "sync_candidates.h"

namespace zel {

namespace {

struct SyncItem {
  WindowHandle hwnd;
  Bounds target;
  bool verify;  // not known alive: asked of the window server once the lock is released
};

// What one batch moves, copied out of the table under the lock.
struct SyncSnapshot {
  SyncItem item[max_sync_candidates];
  int32_t size;
  int32_t next_start;  // where the next round's collection goes on
};

// Copies the chosen children from `start` on; false when the host is gone or the table holds
// nothing more to move from there.
bool take_snapshot(SyncPlatform& platform, WindowHandle host, bool batched, int32_t start, SyncSnapshot& snapshot) {
  snapshot.size = 0;
  snapshot.next_start = 0;
  CandidateList chosen;
  {
    TableLock lock(platform);
    HostTable table{};
    if (!platform.find_table(host, &table) || table.count <= start) return false;
    if (batched) {
      select_for_sync(table.children, table.count, table.in_size_move == 1, chosen);
      snapshot.next_start = table.count;
    } else {
      snapshot.next_start = collect_candidates(table.children, table.count, start, chosen);
    }
    for (int32_t i = 0; i < chosen.size; ++i) {
      const EmeChild& child = table.children[chosen.index[i]];
      snapshot.item[i] = {child.hwnd, target_of(child), !platform.known_alive(child.hwnd)};
    }
    snapshot.size = chosen.size;
  }
  // A window that no longer exists would make the platform drop the whole batch.
  int32_t kept = 0;
  for (int32_t i = 0; i < snapshot.size; ++i) {
    if (snapshot.item[i].verify && !platform.window_exists(snapshot.item[i].hwnd)) continue;
    snapshot.item[kept++] = snapshot.item[i];
  }
  snapshot.size = kept;
  return true;
}

// Adds every item and commits once. When an add fails the platform has dropped the batch:
// it is abandoned and nothing is committed.
bool run_batch(SyncPlatform& platform, const SyncSnapshot& snapshot, uint32_t flags) {
  if (!platform.begin_batch(snapshot.size)) return false;
  for (int32_t i = 0; i < snapshot.size; ++i) {
    const SyncItem& item = snapshot.item[i];
    const Bounds place = (flags & swp::no_move) != 0 ? Bounds{0, 0, item.target.width, item.target.height} : item.target;
    if (!platform.add_to_batch(item.hwnd, place, flags)) {
      platform.abandon_batch();
      return false;
    }
  }
  platform.commit_batch();
  return true;
}

// Leaves out the items whose windows are gone, asked outside the lock. The library thought them
// alive (no message told it otherwise: their thread ended), so each is forgotten for good.
void drop_dead(SyncPlatform& platform, WindowHandle host, SyncSnapshot& snapshot) {
  int32_t kept = 0;
  for (int32_t i = 0; i < snapshot.size; ++i) {
    if (!platform.window_exists(snapshot.item[i].hwnd)) {
      platform.forget_dead(host, snapshot.item[i].hwnd);
      continue;
    }
    snapshot.item[kept++] = snapshot.item[i];
  }
  snapshot.size = kept;
}

// One window that cannot be positioned makes the platform drop the whole batch: a failed batch
// runs once more without the windows that are gone. False when that fails too; the caller then
// leaves every child dirty.
bool run_batch_once_more(SyncPlatform& platform, WindowHandle host, SyncSnapshot& snapshot, uint32_t flags) {
  if (run_batch(platform, snapshot, flags)) return true;
  drop_dead(platform, host, snapshot);
  return snapshot.size == 0 || run_batch(platform, snapshot, flags);
}

// After a committed move. The commit sent position messages whose handlers (resize reports)
// may have removed or added children or uninstalled the host, so the record is looked up again
// and each child found again by its window. A child whose target changed meanwhile is dirty
// again, even when a nested sync already took it there: this batch may have moved it back.
void record_applied(SyncPlatform& platform, WindowHandle host, const SyncSnapshot& snapshot) {
  TableLock lock(platform);
  HostTable table{};
  if (!platform.find_table(host, &table)) return;
  for (int32_t i = 0; i < snapshot.size; ++i) {
    const int32_t index = find_child_index(table.children, table.count, table.index, snapshot.item[i].hwnd);
    if (index < 0) continue;
    EmeChild& child = table.children[index];
    set_applied(child, snapshot.item[i].target);
    child.dirty = target_of(child) == snapshot.item[i].target ? 0 : 1;
  }
}

// Between the phases of a two-phase round, whose first commit ran the children's position
// handlers (a browser may have closed meanwhile): keeps the children still registered and not
// destroyed, and asks about the ones not known alive outside the lock. False when the host
// itself is gone.
bool keep_registered(SyncPlatform& platform, WindowHandle host, SyncSnapshot& snapshot) {
  {
    TableLock lock(platform);
    HostTable table{};
    if (!platform.find_table(host, &table)) return false;
    int32_t kept = 0;
    for (int32_t i = 0; i < snapshot.size; ++i) {
      SyncItem& item = snapshot.item[i];
      const int32_t index = find_child_index(table.children, table.count, table.index, item.hwnd);
      if (index < 0 || table.children[index].destroyed != 0) continue;
      item.verify = !platform.known_alive(item.hwnd);
      snapshot.item[kept++] = item;
    }
    snapshot.size = kept;
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < snapshot.size; ++i) {
    if (snapshot.item[i].verify && !platform.window_exists(snapshot.item[i].hwnd)) continue;
    snapshot.item[kept++] = snapshot.item[i];
  }
  snapshot.size = kept;
  return true;
}

int32_t smaller(int32_t a, int32_t b) { return a < b ? a : b; }

struct ClipList {
  WindowHandle hwnd[max_sync_candidates];
  ClipMemo memo[max_sync_candidates];
  int32_t size;
};

// Clips each child to the part of its new size that it already covers, so the in-place resize
// uncovers nothing the child has not painted yet.
void clip_to_covered(SyncPlatform& platform, const SyncSnapshot& snapshot, ClipList& clipped) {
  clipped.size = 0;
  for (int32_t i = 0; i < snapshot.size; ++i) {
    const SyncItem& item = snapshot.item[i];
    int32_t width = 0;
    int32_t height = 0;
    if (!platform.window_size(item.hwnd, &width, &height)) continue;
    ClipMemo& memo = clipped.memo[clipped.size];
    const int32_t covered_width = smaller(width, item.target.width);
    const int32_t covered_height = smaller(height, item.target.height);
    if (platform.clip_window(item.hwnd, covered_width, covered_height, &memo)) {
      clipped.hwnd[clipped.size++] = item.hwnd;
    }
  }
}

void unclip_all(SyncPlatform& platform, const ClipList& clipped) {
  for (int32_t i = 0; i < clipped.size; ++i) platform.unclip_window(clipped.hwnd[i], clipped.memo[i]);
}

// One round of a two-phase sync over a snapshot; -1 when the sync must stop (a batch failed
// or the host went), else the children moved.
int32_t two_phase_round(SyncPlatform& platform, WindowHandle host, SyncSnapshot& snapshot) {
  {
    PositioningScope positioning;
    ClipList clipped;
    clip_to_covered(platform, snapshot, clipped);
    if (!run_batch_once_more(platform, host, snapshot, size_in_place_flags)) {
      unclip_all(platform, clipped);
      return -1;
    }
    // The commit ran the children's position handlers: look the host up again.
    const bool host_alive = keep_registered(platform, host, snapshot);
    platform.flush_compositor();
    for (int32_t i = 0; i < clipped.size; ++i) {
      platform.unclip_window(clipped.hwnd[i], clipped.memo[i]);
      platform.fill_window(clipped.hwnd[i]);
    }
    if (!host_alive) return -1;
    if (snapshot.size == 0) return 0;
    if (!run_batch_once_more(platform, host, snapshot, move_and_size_flags)) return -1;
  }
  record_applied(platform, host, snapshot);
  platform.flush_compositor();
  return snapshot.size;
}

}  // namespace

int32_t apply_pending(SyncPlatform& platform, WindowHandle host) {
  SyncSnapshot snapshot;
  if (!take_snapshot(platform, host, true, 0, snapshot) || snapshot.size == 0) return 0;
  {
    PositioningScope positioning;
    if (!run_batch_once_more(platform, host, snapshot, move_and_size_flags)) return 0;
  }
  record_applied(platform, host, snapshot);
  return snapshot.size;
}

int32_t two_phase_sync(SyncPlatform& platform, WindowHandle host) {
  int32_t moved = 0;
  int32_t start = 0;
  SyncSnapshot snapshot;
  // Each round takes the next candidates in table order, so the rounds end with the table
  // even when callbacks keep changing targets.
  while (take_snapshot(platform, host, false, start, snapshot)) {
    start = snapshot.next_start;
    if (snapshot.size > 0) {
      const int32_t round = two_phase_round(platform, host, snapshot);
      if (round < 0) break;
      moved += round;
    }
  }
  return moved;
}

}  // namespace zel
