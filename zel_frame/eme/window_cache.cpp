/*
 * Mirrors each window's library properties in a process-wide map, so window procedures read one
 * entry under a shared lock instead of doing several property lookups. Writers take the exclusive
 * lock and set the property before the cached entry. Entries appear when a window is hooked or
 * gets host data, copying its properties, and go once they hold neither a saved procedure nor host
 * data.
 */
#include "window_cache.h"

#include <new>
#include <unordered_map>

#include "eme_data.h"

namespace zel {

namespace {

// Read by the window procedures of every thread, written by the exports. A writer holds it
// across its property write, so a copy made from the properties at the same time cannot miss it.
SRWLOCK cache_lock = SRWLOCK_INIT;

std::unordered_map<HWND, CachedWindow>& windows() {
  // The map is never freed, so no destructor runs on it at exit and references to it stay valid
  // for the life of the process.
  static auto* map = new std::unordered_map<HWND, CachedWindow>();  // lives as long as the process
  return *map;
}

class Exclusive {
 public:
  Exclusive() { AcquireSRWLockExclusive(&cache_lock); }
  ~Exclusive() { ReleaseSRWLockExclusive(&cache_lock); }
  Exclusive(const Exclusive&) = delete;
  Exclusive& operator=(const Exclusive&) = delete;
};

CachedWindow* find(HWND window) {
  auto found = windows().find(window);
  return found == windows().end() ? nullptr : &found->second;
}

// A flag is a property whose presence means on; its value 1 only has to be non-null.
void set_flag(HWND window, const wchar_t* name, bool on) {
  if (on) {
    SetPropW(window, name, reinterpret_cast<HANDLE>(1));
  } else {
    RemovePropW(window, name);
  }
}

// The window's properties as they stand now.
void copy_properties(HWND window, CachedWindow& entry) {
  entry.host_data = static_cast<EmeData*>(GetPropW(window, eme_data_property));
  entry.paint_state = static_cast<EmePaintState*>(GetPropW(window, paint_state_property));
  entry.managed = GetPropW(window, managed_property) != nullptr ? 1 : 0;
  entry.managed_hidden = GetPropW(window, managed_hidden_property) != nullptr ? 1 : 0;
}

// Paint state and the managed flags alone do not keep an entry: they are copied again from the
// properties when an entry is recreated.
void drop_if_unused(HWND window, const CachedWindow& entry) {
  if (entry.saved_proc == nullptr && entry.host_data == nullptr) windows().erase(window);
}

}  // namespace

CachedWindow cached_window(HWND window) {
  CachedWindow copy{};
  AcquireSRWLockShared(&cache_lock);
  // A window without an entry yields a value-initialized copy with null pointers and zero flags.
  if (const CachedWindow* entry = find(window); entry != nullptr) copy = *entry;
  ReleaseSRWLockShared(&cache_lock);
  return copy;
}

void record_hooked(HWND window, WNDPROC saved) {
  if (window == nullptr) return;
  Exclusive lock;
  // A null saved procedure unhooks the window: the entry loses its procedure but stays while it
  // holds host data.
  if (saved == nullptr) {
    RemovePropW(window, child_proc_property);
    if (CachedWindow* entry = find(window); entry != nullptr) {
      entry->saved_proc = nullptr;
      drop_if_unused(window, *entry);
    }
    return;
  }
  const bool newly_hooked = GetPropW(window, child_proc_property) == nullptr;
  SetPropW(window, child_proc_property, reinterpret_cast<HANDLE>(saved));
  try {
    CachedWindow& entry = windows()[window];
    // Properties are re-read when the window had no procedure before, so flags set while no entry
    // existed are picked up. Re-hooking a hooked window only replaces the procedure.
    if (newly_hooked || entry.saved_proc == nullptr) copy_properties(window, entry);
    entry.saved_proc = saved;
  } catch (const std::bad_alloc&) {
    // Without memory the window reads as not hooked: its procedure passes messages to the
    // default procedure. Nothing stale is kept.
  }
}

void record_unhooked(HWND window) {
  Exclusive lock;
  RemovePropW(window, child_proc_property);
  CachedWindow* entry = find(window);
  if (entry == nullptr) return;
  EmeData* const host_data = entry->host_data;
  *entry = CachedWindow{};
  entry->host_data = host_data;
  drop_if_unused(window, *entry);
}

bool record_paint_state(HWND window, EmePaintState* state) {
  Exclusive lock;
  if (state != nullptr) {
    // When the property cannot be set, the cache is left as it was and false is returned, keeping
    // the two in step.
    if (!SetPropW(window, paint_state_property, state)) return false;
  } else {
    RemovePropW(window, paint_state_property);
  }
  if (CachedWindow* entry = find(window); entry != nullptr) entry->paint_state = state;
  return true;
}

void record_host_data(HWND window, EmeData* data) {
  if (window == nullptr) return;
  Exclusive lock;
  if (data != nullptr) {
    SetPropW(window, eme_data_property, data);
    try {
      auto [it, added] = windows().try_emplace(window);
      if (added) copy_properties(window, it->second);
      it->second.host_data = data;
    } catch (const std::bad_alloc&) {
      // The host then reads as not installed to the library's own lookups.
    }
    return;
  }
  RemovePropW(window, eme_data_property);
  if (CachedWindow* entry = find(window); entry != nullptr) {
    entry->host_data = nullptr;
    drop_if_unused(window, *entry);
  }
}

void record_managed(HWND window, bool managed) {
  Exclusive lock;
  set_flag(window, managed_property, managed);
  // Without an entry only the property changes; copy_properties picks it up when an entry is made.
  if (CachedWindow* entry = find(window); entry != nullptr) entry->managed = managed ? 1 : 0;
}

void record_managed_hidden(HWND window, bool hidden) {
  Exclusive lock;
  set_flag(window, managed_hidden_property, hidden);
  if (CachedWindow* entry = find(window); entry != nullptr) entry->managed_hidden = hidden ? 1 : 0;
}

CachedWindow forget_window(HWND window) {
  if (window == nullptr) return {};
  Exclusive lock;
  const auto found = windows().find(window);
  if (found == windows().end()) return {};
  const CachedWindow copy = found->second;
  windows().erase(found);
  return copy;
}

}  // namespace zel
