// The solid brushes of the browser windows' fills, paints and class backgrounds. A colour
// asked for again gets the same brush while it is in use or among the recently asked ones;
// a brush is deleted only once nothing holds it (no class background, no role such as the
// current fill brush) and its colour has dropped out of the recent ones. A host that animates
// its colours therefore keeps a bounded number of brushes alive, and no class ever erases
// with a deleted brush.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zel {

// Builds a COLORREF (0x00BBGGRR) from the low byte of each channel.
inline uint32_t colour_from_channels(int32_t red, int32_t green, int32_t blue) {
  return (static_cast<uint32_t>(red) & 0xFF) | ((static_cast<uint32_t>(green) & 0xFF) << 8) |
         ((static_cast<uint32_t>(blue) & 0xFF) << 16);
}

// Creates a solid brush of a colour (null on failure), and deletes one.
using BrushCreator = void* (*)(uint32_t colour);
using BrushDeleter = void (*)(void* brush);

// Reached from the caller's thread and the windows' threads alike, hence the mutex.
class BrushCache {
 public:
  // How many recently asked colours keep their brushes without a holder.
  static constexpr size_t recent_colours = 16;

  BrushCache(BrushCreator create, BrushDeleter destroy) : create_(create), destroy_(destroy) {}
  BrushCache(const BrushCache&) = delete;
  BrushCache& operator=(const BrushCache&) = delete;

  // The colour's brush, with one holder more (a class background or a role that keeps it).
  // A failed creation is not remembered: the next request tries again. Null on failure.
  void* take(uint32_t colour);
  // One holder less. Any handle may be given: one the cache did not make is ignored (a class
  // background that was the class's own).
  void give_back(void* brush);
  // Brushes alive now.
  size_t alive();

 private:
  struct Entry {
    uint32_t colour;
    void* brush;
    int32_t holders;
    uint64_t asked;  // when it was last taken, in takes
  };
  bool recent(const Entry& entry) const;
  void drop_unheld_old();

  BrushCreator create_;
  BrushDeleter destroy_;
  std::mutex mutex_;
  std::vector<Entry> entries_;
  uint64_t takes_ = 0;
};

}  // namespace zel
