/*
 * Counts, for each window handle, how many hosts register it as a child and which registered roots
 * hold windows inside it, so that a window is unhooked only when nothing holds it any more.
 * register_child and hold_inside add holds. unregister_child and forget take them away and keep
 * each root's inside list and each inner window's roots list mirroring each other. drop_if_free
 * then erases any record that is left unheld and empty.
 */
#include "hook_holds.h"

#include <algorithm>

namespace zel {

namespace {
void erase_one(std::vector<WindowHandle>& list, WindowHandle window) {
  const auto found = std::find(list.begin(), list.end(), window);
  if (found != list.end()) list.erase(found);
}
}  // namespace

// True only on the first registration; operator[] creates a zeroed record for a child not seen
// before.
bool HookHolds::register_child(WindowHandle child) { return ++windows_[child].registrations == 1; }

void HookHolds::hold_inside(WindowHandle root, WindowHandle window) {
  // A root never holds itself, and a second hold by the same root is ignored, so each pairing is
  // recorded once on each side.
  if (root == window) return;
  Holds& holds = windows_[window];
  if (std::find(holds.roots.begin(), holds.roots.end(), root) != holds.roots.end()) return;
  holds.roots.push_back(root);
  windows_[root].inside.push_back(window);
}

HookHolds::Release HookHolds::unregister_child(WindowHandle child) {
  Release release{true, {}};
  const auto found = windows_.find(child);
  // A child with no record counts as registered with no host: last stays true and the child itself
  // is unhooked.
  if (found == windows_.end()) {
    release.unhook.push_back(child);
    return release;
  }
  Holds& holds = found->second;
  if (holds.registrations > 0) --holds.registrations;
  if (holds.registrations > 0) {
    release.last = false;
    return release;
  }
  // Taken out and cleared, so the child no longer lists these windows once they drop it as a root.
  const std::vector<WindowHandle> inside = std::move(holds.inside);
  holds.inside.clear();
  for (WindowHandle window : inside) {
    const auto entry = windows_.find(window);
    if (entry == windows_.end()) continue;
    erase_one(entry->second.roots, child);
    if (!held(entry->second)) release.unhook.push_back(window);
    drop_if_free(window);
  }
  if (!held(holds)) release.unhook.push_back(child);
  drop_if_free(child);
  return release;
}

int32_t HookHolds::registrations(WindowHandle window) const {
  const auto found = windows_.find(window);
  return found == windows_.end() ? 0 : found->second.registrations;
}

bool HookHolds::held(WindowHandle window) const {
  const auto found = windows_.find(window);
  return found != windows_.end() && held(found->second);
}

std::vector<WindowHandle> HookHolds::forget(WindowHandle window) {
  const auto found = windows_.find(window);
  if (found == windows_.end()) return {};
  // Moved out before the erase, so its roots and inside lists can still be walked and returned.
  const Holds holds = std::move(found->second);
  windows_.erase(found);
  for (WindowHandle root : holds.roots) {
    if (const auto entry = windows_.find(root); entry != windows_.end()) erase_one(entry->second.inside, window);
    drop_if_free(root);
  }
  for (WindowHandle inner : holds.inside) {
    if (const auto entry = windows_.find(inner); entry != windows_.end()) erase_one(entry->second.roots, window);
    drop_if_free(inner);
  }
  return holds.inside;
}

void HookHolds::drop_if_free(WindowHandle window) {
  const auto found = windows_.find(window);
  if (found != windows_.end() && !held(found->second) && found->second.inside.empty()) windows_.erase(found);
}

}  // namespace zel
