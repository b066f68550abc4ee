#include "brush_cache.h"

namespace zel {

void* BrushCache::brush_for(uint32_t colour) {
  const uint32_t key = colour & 0x00FFFFFF;
  std::lock_guard<std::mutex> hold(mutex_);
  const auto found = brushes_.find(key);
  if (found != brushes_.end()) return found->second;
  void* brush = create_(key);
  if (brush != nullptr) brushes_.emplace(key, brush);
  return brush;
}

}  // namespace zel
