// The background brushes the library gives window classes. Each class gets a brush of its own,
// never one the library fills with or gives another class: the system deletes a class's
// background brush when the class is unregistered (a per-panel host class, a component's class
// in a browser that unloads), and a shared brush would then be gone for everyone else. The
// library deletes a class brush only when it takes the class's background back from it, and
// only one it made for that class and still finds there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <unordered_map>

namespace zel {

class ClassBrushes {
 public:
  // True when the class's background is still the brush the library gave it, of `colour`:
  // nothing needs to change.
  bool has(uintptr_t class_key, const void* background, uint32_t colour) const;

  // `made`, of `colour`, is now the class's background, in place of `previous` (whose colour
  // is `previous_colour`). Returns `previous` when it is the brush the library made for this
  // class, of the colour it made it in (the caller deletes it); else null.
  void* replace(uintptr_t class_key, void* previous, uint32_t previous_colour, void* made, uint32_t colour);

  // Forgets the brushes `alive` says are no longer brushes (their class was unregistered and
  // the system deleted them). Run once the record has doubled since the last pruning.
  template <typename Alive>
  void prune_if_grown(Alive alive) {
    if (brushes_.size() < pruning_at_) return;
    for (auto it = brushes_.begin(); it != brushes_.end();) {
      it = alive(it->second.brush) ? std::next(it) : brushes_.erase(it);
    }
    pruning_at_ = brushes_.size() * 2 > min_pruning ? brushes_.size() * 2 : min_pruning;
  }

  size_t size() const { return brushes_.size(); }

 private:
  struct Made {
    void* brush;
    uint32_t colour;
  };
  static constexpr size_t min_pruning = 64;
  std::unordered_map<uintptr_t, Made> brushes_;
  size_t pruning_at_ = min_pruning;
};

}  // namespace zel
