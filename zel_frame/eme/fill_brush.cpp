// The fill colour and the subsystem's brushes. The fills and the dark paint take theirs from
// one process-wide cache (brush_cache.h): the current fill brush and the dark brush hold
// theirs, so a host that changes colours often keeps a bounded number of GDI objects. Class
// backgrounds get brushes of their own (class_brushes.h), since the system deletes a class's
// background with the class.
#include <mutex>

#include "brush_cache.h"
#include "class_brushes.h"
#include "eme_routines.h"
#include "fill_brush.h"

namespace zel {

namespace {

void* create_brush(uint32_t colour) { return CreateSolidBrush(colour); }

void delete_brush(void* brush) { DeleteObject(static_cast<HBRUSH>(brush)); }

BrushCache& brushes() {
  // Never destroyed: window procedures on other threads may still paint while the process ends.
  static auto* const cache = new BrushCache(&create_brush, &delete_brush);
  return *cache;
}

HBRUSH take(COLORREF colour) { return static_cast<HBRUSH>(brushes().take(colour)); }

// Fills `slot` with a brush of `colour` when it is still empty; the first one stored wins.
HBRUSH current_or_new(std::atomic<HBRUSH>& slot, COLORREF colour) {
  HBRUSH brush = slot.load();
  if (brush != nullptr) return brush;
  HBRUSH created = take(colour);
  if (slot.compare_exchange_strong(brush, created)) return created;
  brushes().give_back(created);
  return brush;
}

// Guards the record and each class's change with it, so that two threads changing one class
// never lose track of a brush. Held across window-class calls only, which send no message.
std::mutex class_brushes_mutex;

ClassBrushes& class_brushes() {
  static auto* const record = new ClassBrushes();  // lives as long as the process
  return *record;
}

// The colour of a solid brush, or a value no COLORREF has when it is none (any more).
uint32_t colour_of(HBRUSH brush) {
  LOGBRUSH info{};
  if (brush == nullptr || GetObjectW(brush, sizeof(info), &info) != sizeof(info)) return 0xFFFFFFFFu;
  return info.lbColor;
}

}  // namespace

HBRUSH fill_brush_current() { return current_or_new(eme_state.fill_brush, eme_state.fill_color.load()); }

HBRUSH dark_brush() { return current_or_new(eme_state.dark_brush, default_fill_color); }

void set_class_background(HWND window, COLORREF colour) {
  const auto key = static_cast<uintptr_t>(GetClassLongPtrW(window, GCW_ATOM));
  if (key == 0) return;  // a window that is gone
  std::lock_guard<std::mutex> hold(class_brushes_mutex);
  const auto background = reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND));
  if (class_brushes().has(key, background, colour)) return;
  HBRUSH made = CreateSolidBrush(colour);
  if (made == nullptr) return;
  // Zero is also the answer of a class that had no background: only the error tells failure.
  SetLastError(ERROR_SUCCESS);
  const auto previous =
      reinterpret_cast<HBRUSH>(SetClassLongPtrW(window, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(made)));
  if (previous == nullptr && GetLastError() != ERROR_SUCCESS) {
    DeleteObject(made);  // no class took it
    return;
  }
  if (void* ours = class_brushes().replace(key, previous, colour_of(previous), made, colour); ours != nullptr) {
    DeleteObject(static_cast<HBRUSH>(ours));
  }
  class_brushes().prune_if_grown([](void* brush) { return GetObjectType(static_cast<HBRUSH>(brush)) == OBJ_BRUSH; });
}

void set_class_fill(HWND window) { set_class_background(window, eme_state.fill_color.load()); }

}  // namespace zel

extern "C" {

void zel_eme_set_fill_color(int32_t red, int32_t green, int32_t blue) {
  const COLORREF colour = zel::colour_from_channels(red, green, blue);
  zel::eme_state.fill_color.store(colour);
  // A fill under way on another thread may still use the replaced brush: the cache deletes it
  // only once it is neither held nor among the recent colours.
  zel::brushes().give_back(zel::eme_state.fill_brush.exchange(zel::take(colour)));
}

int32_t zel_eme_get_fill_color(void) { return static_cast<int32_t>(zel::eme_state.fill_color.load()); }

}  // extern "C"
