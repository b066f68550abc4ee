// The fill colour and the subsystem's brushes. Every brush comes from one process-wide cache
// (brush_cache.h): the current fill brush and the dark brush hold theirs, and so does every
// class background the library sets, so a brush still in use is never deleted and a host that
// changes colours often keeps a bounded number of GDI objects.
#include "brush_cache.h"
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

}  // namespace

HBRUSH fill_brush_current() { return current_or_new(eme_state.fill_brush, eme_state.fill_color.load()); }

HBRUSH dark_brush() { return current_or_new(eme_state.dark_brush, default_fill_color); }

void set_class_background(HWND window, COLORREF colour) {
  HBRUSH brush = take(colour);
  // Zero is also the answer of a class that had no background: only the error tells failure.
  SetLastError(ERROR_SUCCESS);
  const LONG_PTR previous = SetClassLongPtrW(window, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
  if (previous == 0 && GetLastError() != ERROR_SUCCESS) {
    brushes().give_back(brush);  // no class holds it (a window that is gone, for example)
    return;
  }
  brushes().give_back(reinterpret_cast<void*>(previous));
}

void set_class_fill(HWND window) { set_class_background(window, eme_state.fill_color.load()); }

}  // namespace zel

extern "C" {

void zel_eme_set_fill_color(int32_t red, int32_t green, int32_t blue) {
  const COLORREF colour = zel::colour_from_channels(red, green, blue);
  zel::eme_state.fill_color.store(colour);
  // Class backgrounds set earlier hold the replaced brush themselves; it is deleted only once
  // nothing holds it any more.
  zel::brushes().give_back(zel::eme_state.fill_brush.exchange(zel::take(colour)));
}

int32_t zel_eme_get_fill_color(void) { return static_cast<int32_t>(zel::eme_state.fill_color.load()); }

}  // extern "C"
