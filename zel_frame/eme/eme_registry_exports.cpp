// Host installation and the child registry: the five exports that install and remove the
// subsystem on a host and register and unregister its browser windows.
#include <cstdlib>
#include <cstring>
#include <new>

#include "child_table.h"
#include "eme_routines.h"
#include "subclass_chain.h"

namespace zel {

namespace {

constexpr UINT place_and_show_flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER;
static_assert(place_and_show_flags == 0x0254, "immediate placement of a new child");

HWND as_window(void* window) { return static_cast<HWND>(window); }

void add_clip_children(HWND host) {
  const LONG style = GetWindowLongW(host, GWL_STYLE);
  if ((style & WS_CLIPCHILDREN) == 0) SetWindowLongW(host, GWL_STYLE, style | WS_CLIPCHILDREN);
}

// Where host_wnd_proc passes messages on is recorded before it is swapped in, so the first
// message the host's thread hands it already goes on. False when the host cannot be subclassed.
bool subclass_host(HWND host, EmeData* data) {
  return link_procedure(host, &host_wnd_proc, [data](WNDPROC next) {
           EmeLock lock;
           data->prev_proc = next == &host_wnd_proc ? nullptr : next;
         }) != LinkResult::failed;
}

// Takes a registration back whose hook failed: nothing of it is kept.
void drop_entry(HWND host, HWND child) {
  EmeLock lock;
  EmeData* data = find_eme_data(host);
  if (data == nullptr) return;
  const int32_t index = find_child(*data, child);
  if (index >= 0) data->index->remove(data->children, &data->count, index);
}

// Makes room for one more entry; false when the table cannot grow (it stays as it was).
bool ensure_room(EmeData& data) {
  if (data.count < data.capacity) return true;
  const int32_t capacity = grown_capacity(data.capacity);
  if (capacity == 0) return false;
  auto* grown = static_cast<EmeChild*>(std::realloc(data.children, table_bytes(capacity)));
  if (grown == nullptr) return false;
  std::memset(grown + data.capacity, 0, table_bytes(capacity - data.capacity));
  data.children = grown;
  data.capacity = capacity;
  return true;
}

// Registers the entry; 0, 1 when it was already registered, or the growth failure. An entry
// of a window the library saw destroyed, or of one that is not hooked (a registered child is,
// by its property), belongs to an earlier window with the same handle: the new one takes it
// over.
int32_t register_entry(HWND host, HWND child, const Bounds& bounds) {
  const bool hooked = GetPropW(child, child_proc_property) != nullptr;
  EmeLock lock;
  EmeData* data = find_eme_data(host);
  if (data == nullptr || data->detached != 0) return ZEL_EME_ERR_NOT_INSTALLED;
  if (const int32_t index = find_child(*data, child); index >= 0) {
    if (data->children[index].destroyed == 0 && hooked) return 1;
    data->children[index] = new_entry(child, bounds);
    return ZEL_EME_OK;
  }
  if (!ensure_room(*data)) return ZEL_EME_ERR_TABLE_GROWTH;
  if (!data->index->add(child, data->count)) return ZEL_EME_ERR_TABLE_GROWTH;
  data->children[data->count] = new_entry(child, bounds);
  data->count += 1;
  return ZEL_EME_OK;
}

// Paints the host where the removed child was, so no stale content shows until it repaints.
void fill_vacated_area(HWND host, HWND child) {
  RECT area{};
  if (!GetWindowRect(child, &area)) return;
  MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&area), 2);
  HDC dc = GetDC(host);
  if (dc == nullptr) return;
  FillRect(dc, &area, get_fill_brush());
  ReleaseDC(host, dc);
}

// Frees the host's record with its table and index (either may be null after a failed install).
void free_record(EmeData* data) {
  delete data->index;
  std::free(data->children);
  std::free(data);
}

}  // namespace

int32_t find_child(const EmeData& data, HWND child) {
  return find_child_index(data.children, data.count, data.index, child);
}

void note_child_destroyed(HWND window) {
  const HWND parent = GetParent(window);
  if (parent == nullptr) return;
  EmeLock lock;
  EmeData* data = find_eme_data(parent);
  if (data == nullptr) return;
  if (const int32_t index = find_child(*data, window); index >= 0) data->children[index].destroyed = 1;
}

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zel_eme_install(void* window, int32_t capacity) {
  const HWND host = as_window(window);
  if (host == nullptr || capacity <= 0) return ZEL_EME_ERR_ARGUMENT;
  if (find_eme_data(host) != nullptr) return ZEL_EME_OK;

  auto* data = static_cast<EmeData*>(std::calloc(1, sizeof(EmeData)));
  if (data == nullptr) return ZEL_EME_ERR_NO_RECORD_MEMORY;
  data->children = static_cast<EmeChild*>(std::calloc(static_cast<size_t>(capacity), sizeof(EmeChild)));
  data->index = new (std::nothrow) ChildIndex();
  if (data->children == nullptr || data->index == nullptr) {
    free_record(data);
    return ZEL_EME_ERR_NO_TABLE_MEMORY;
  }
  data->hwnd = host;
  data->capacity = capacity;
  // Until the subclass records what it replaced, a message that reaches host_wnd_proc early
  // (handed to it before an earlier uninstall put the old procedure back) goes there too.
  if (const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(host, GWLP_WNDPROC)); current != &host_wnd_proc) {
    data->prev_proc = current;
  }
  {
    EmeLock lock;
    // Attached before the subclass, so host_wnd_proc finds it from its first message.
    record_host_data(host, data);
  }
  if (!subclass_host(host, data)) {
    {
      EmeLock lock;
      record_host_data(host, nullptr);
    }
    free_record(data);
    return ZEL_EME_ERR_HOOK_FAILED;
  }
  add_clip_children(host);
  set_class_fill(host);
  load_dwm();
  return ZEL_EME_OK;
}

int32_t zel_eme_uninstall(void* window) {
  const HWND host = as_window(window);
  EmeData* data = nullptr;
  {
    // Claimed under the lock: from here on this call owns the record alone.
    EmeLock lock;
    data = find_eme_data(host);
    if (data == nullptr || data->detached != 0) return ZEL_EME_ERR_NOT_INSTALLED;
    data->detached = 1;
  }
  // Once the property is gone no sync, export or window procedure finds the record. Until the
  // host's procedure is back (or left as a pass-through) its messages still go on.
  const auto forget = [host] {
    EmeLock lock;
    record_host_data(host, nullptr);
  };
  if (data->prev_proc != nullptr) {
    unlink_procedure(host, &host_wnd_proc, data->prev_proc, false, forget);
  } else {
    forget();
  }
  for (int32_t i = 0; i < data->count; ++i) {
    if (data->children[i].hwnd != nullptr) unhook_registered_child(data->children[i].hwnd);
  }
  free_record(data);
  return ZEL_EME_OK;
}

int32_t zel_eme_add_child(void* window, void* child_window, int32_t x, int32_t y, int32_t width, int32_t height) {
  const HWND host = as_window(window);
  const HWND child = as_window(child_window);
  if (child == nullptr) return ZEL_EME_ERR_NULL_CHILD;
  const int32_t registered = register_entry(host, child, {x, y, width, height});
  if (registered == 1) return ZEL_EME_OK;
  if (registered != ZEL_EME_OK) return registered;

  // Hooked before it is placed: a window that cannot be hooked is left as it was.
  if (const int32_t hooked = hook_registered_child(child); hooked != ZEL_EME_OK) {
    drop_entry(host, child);
    return hooked;
  }
  if (width > 0 && height > 0) {
    PositioningScope positioning;
    SetWindowPos(child, nullptr, x, y, width, height, place_and_show_flags);
  }
  set_managed(child, true);
  return ZEL_EME_OK;
}

int32_t zel_eme_remove_child(void* window, void* child_window) {
  const HWND host = as_window(window);
  const HWND child = as_window(child_window);
  {
    // The entry goes first, under the lock: a sync running on another thread no longer
    // finds the child it is about to hide.
    EmeLock lock;
    EmeData* data = find_eme_data(host);
    if (data == nullptr || data->detached != 0) return ZEL_EME_ERR_NOT_INSTALLED;
    const int32_t index = find_child(*data, child);
    if (index < 0) return ZEL_EME_ERR_NOT_REGISTERED;
    data->removed_at = GetTickCount64();
    data->index->remove(data->children, &data->count, index);
  }
  // A child registered with another host stays as that host has it: a tab moved to another
  // window is registered there before it leaves this one. Else it is hidden where it still
  // lies inside this host.
  if (!unhook_registered_child(child)) return ZEL_EME_OK;
  if (IsChild(host, child)) {
    fill_vacated_area(host, child);
    ShowWindow(child, SW_HIDE);
  }
  set_managed(child, false);
  set_managed_hidden(child, false);
  return ZEL_EME_OK;
}

int32_t zel_eme_get_child_count(void* window) {
  EmeLock lock;
  const EmeData* data = find_eme_data(as_window(window));
  return data != nullptr ? data->count : 0;
}

}  // extern "C"
