/*
 * Counts, under one mutex, the syncs posted per receiver and host pair. posting adds one and
 * handled removes one, erasing the entry at zero. drop clears a destroyed receiver's entries and
 * returns their hosts so the syncs can be requested again.
 */
#include "posted_syncs.h"

#include <new>

namespace zel {

bool PostedSyncs::posting(WindowHandle receiver, WindowHandle host) {
  std::lock_guard<std::mutex> hold(mutex_);
  for (Entry& entry : entries_) {
    if (entry.receiver == receiver && entry.host == host) {
      ++entry.count;
      return true;
    }
  }
  // A first post for this pair starts a count of 1; only a failed allocation returns false, and
  // then nothing is recorded.
  try {
    entries_.push_back({receiver, host, 1});
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void PostedSyncs::handled(WindowHandle receiver, WindowHandle host) {
  std::lock_guard<std::mutex> hold(mutex_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->receiver != receiver || it->host != host) continue;
    // Erasing invalidates the iterator, so the method returns at once; an unknown pair is ignored.
    if (--it->count <= 0) entries_.erase(it);
    return;
  }
}

bool PostedSyncs::pending(WindowHandle receiver) {
  std::lock_guard<std::mutex> hold(mutex_);
  for (const Entry& entry : entries_) {
    if (entry.receiver == receiver) return true;
  }
  return false;
}

std::vector<WindowHandle> PostedSyncs::drop(WindowHandle receiver) {
  std::vector<WindowHandle> hosts;
  std::lock_guard<std::mutex> hold(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->receiver == receiver) {
      try {
        hosts.push_back(it->host);
      } catch (const std::bad_alloc&) {
        // That host's sync is lost; the next one the host requests moves its children.
      }
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  return hosts;
}

}  // namespace zel
