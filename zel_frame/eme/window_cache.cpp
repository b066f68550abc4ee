#include "window_cache.h"

#include <new>
#include <unordered_map>

namespace zel {

namespace {

// Read by the window procedures of every thread, written by the exports: shared reads.
SRWLOCK cache_lock = SRWLOCK_INIT;

std::unordered_map<HWND, CachedWindow>& windows() {
  static auto* map = new std::unordered_map<HWND, CachedWindow>();  // lives as long as the process
  return *map;
}

bool is_empty(const CachedWindow& w) {
  return w.saved_proc == nullptr && w.paint_state == nullptr && w.host_data == nullptr && w.managed == 0 &&
         w.managed_hidden == 0;
}

template <typename Change>
void update(HWND window, Change change) {
  if (window == nullptr) return;
  AcquireSRWLockExclusive(&cache_lock);
  try {
    CachedWindow& entry = windows()[window];
    change(entry);
    if (is_empty(entry)) windows().erase(window);
  } catch (const std::bad_alloc&) {
    // Without memory the copy misses this window: it then reads as untouched.
  }
  ReleaseSRWLockExclusive(&cache_lock);
}

}  // namespace

CachedWindow cached_window(HWND window) {
  CachedWindow copy{};
  AcquireSRWLockShared(&cache_lock);
  auto found = windows().find(window);
  if (found != windows().end()) copy = found->second;
  ReleaseSRWLockShared(&cache_lock);
  return copy;
}

void cache_saved_proc(HWND window, WNDPROC saved) {
  update(window, [&](CachedWindow& w) { w.saved_proc = saved; });
}

void cache_paint_state(HWND window, EmePaintState* state) {
  update(window, [&](CachedWindow& w) { w.paint_state = state; });
}

void cache_host_data(HWND window, EmeData* data) {
  update(window, [&](CachedWindow& w) { w.host_data = data; });
}

void cache_managed(HWND window, bool managed) {
  update(window, [&](CachedWindow& w) { w.managed = managed ? 1 : 0; });
}

void cache_managed_hidden(HWND window, bool hidden) {
  update(window, [&](CachedWindow& w) { w.managed_hidden = hidden ? 1 : 0; });
}

void forget_window(HWND window) {
  if (window == nullptr) return;
  AcquireSRWLockExclusive(&cache_lock);
  windows().erase(window);
  ReleaseSRWLockExclusive(&cache_lock);
}

}  // namespace zel
