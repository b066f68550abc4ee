/*
 * Hands out one shared solid brush per colour, counting its holders and stamping each entry with
 * the take number it was last asked at. take reuses or creates an entry, then sweeps out entries
 * that are unheld and not among the last 16 taken; give_back lowers one count and deletes that
 * brush once both hold. Every public call holds the mutex.
 */
#include "brush_cache.h"

#include <algorithm>
#include <new>

namespace zel {

bool BrushCache::recent(const Entry& entry) const {
  // Among the `recent_colours` last taken colours: fewer than that many other entries were
  // taken after it.
  size_t later = 0;
  for (const Entry& other : entries_) {
    if (other.asked > entry.asked) ++later;
  }
  return later < recent_colours;
}

void BrushCache::drop_unheld_old() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->holders <= 0 && !recent(*it)) {
      destroy_(it->brush);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void* BrushCache::take(uint32_t colour) {
  // Only the low 24 bits name the colour, so 0x01123456 and 0x00123456 share one brush.
  const uint32_t key = colour & 0x00FFFFFF;
  std::lock_guard<std::mutex> hold(mutex_);
  ++takes_;
  for (Entry& entry : entries_) {
    if (entry.colour != key) continue;
    ++entry.holders;
    entry.asked = takes_;
    return entry.brush;
  }
  void* brush = create_(key);
  if (brush == nullptr) return nullptr;
  try {
    entries_.push_back({key, brush, 1, takes_});
  } catch (const std::bad_alloc&) {
    // Not kept: the brush stays alive for its holder, never deleted.
    return brush;
  }
  // The new entry has one holder, so this sweep never deletes it.
  drop_unheld_old();
  return brush;
}

void BrushCache::give_back(void* brush) {
  if (brush == nullptr) return;
  std::lock_guard<std::mutex> hold(mutex_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->brush != brush) continue;
    if (it->holders > 0) --it->holders;
    if (it->holders == 0 && !recent(*it)) {
      destroy_(it->brush);
      entries_.erase(it);
    }
    return;
  }
}

size_t BrushCache::alive() {
  std::lock_guard<std::mutex> hold(mutex_);
  return entries_.size();
}

}  // namespace zel
