// One solid brush per distinct colour for the life of the process. Class backgrounds keep
// referring to the brushes they were given, so none is ever deleted; reusing them is what
// keeps repeated colour changes from using up the process's GDI objects.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace zel {

// Builds a COLORREF (0x00BBGGRR) from the low byte of each channel.
inline uint32_t colour_from_channels(int32_t red, int32_t green, int32_t blue) {
  return (static_cast<uint32_t>(red) & 0xFF) | ((static_cast<uint32_t>(green) & 0xFF) << 8) |
         ((static_cast<uint32_t>(blue) & 0xFF) << 16);
}

// Creates a solid brush of a colour; null on failure.
using BrushCreator = void* (*)(uint32_t colour);

// Reached from the caller's thread and the windows' threads alike, hence the mutex.
class BrushCache {
 public:
  explicit BrushCache(BrushCreator create) : create_(create) {}
  BrushCache(const BrushCache&) = delete;
  BrushCache& operator=(const BrushCache&) = delete;

  // The colour's brush, created on first use. A failed creation is not remembered, so the
  // next request tries again.
  void* brush_for(uint32_t colour);

 private:
  BrushCreator create_;
  std::mutex mutex_;
  std::unordered_map<uint32_t, void*> brushes_;
};

}  // namespace zel
