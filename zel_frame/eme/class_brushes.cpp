#include "class_brushes.h"

#include <new>

namespace zel {

bool ClassBrushes::has(uintptr_t class_key, const void* background, uint32_t colour) const {
  const auto found = brushes_.find(class_key);
  return found != brushes_.end() && found->second.brush == background && found->second.colour == colour;
}

void* ClassBrushes::replace(uintptr_t class_key, void* previous, uint32_t previous_colour, void* made,
                            uint32_t colour) {
  void* ours = nullptr;
  const auto found = brushes_.find(class_key);
  if (found != brushes_.end()) {
    // A class unregistered and registered again may come back with the same key and a brush
    // of its own that the system gave the old one's handle: the colour tells them apart.
    if (found->second.brush == previous && found->second.colour == previous_colour) ours = previous;
    found->second = {made, colour};
    return ours;
  }
  try {
    brushes_.emplace(class_key, Made{made, colour});
  } catch (const std::bad_alloc&) {
    // Not recorded: the brush stays the class's until the class goes, and is never deleted here.
  }
  return nullptr;
}

}  // namespace zel
