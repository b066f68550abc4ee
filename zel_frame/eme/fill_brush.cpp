// The fill colour and the subsystem's brushes. Every brush comes from one process-wide cache,
// one per colour, never deleted: class backgrounds keep referring to the brushes they were
// given, and a host that changes colours often must not run out of GDI objects.
#include "brush_cache.h"
#include "fill_brush.h"
#include "eme_routines.h"

namespace zel {

namespace {

void* create_brush(uint32_t colour) { return CreateSolidBrush(colour); }

}  // namespace

HBRUSH brush_of(COLORREF colour) {
  // Created on first use and never destroyed: window procedures on other threads may still
  // paint while the library is unloaded.
  static BrushCache* const cache = new BrushCache(&create_brush);
  return static_cast<HBRUSH>(cache->brush_for(colour));
}

HBRUSH fill_brush_current() {
  HBRUSH brush = eme_state.fill_brush.load();
  if (brush != nullptr) return brush;
  HBRUSH created = brush_of(eme_state.fill_color.load());
  // Only while still null: a colour change on another thread has the last word.
  if (eme_state.fill_brush.compare_exchange_strong(brush, created)) return created;
  return brush;
}

HBRUSH dark_brush() {
  HBRUSH brush = eme_state.dark_brush.load();
  if (brush == nullptr) {
    brush = brush_of(default_fill_color);
    eme_state.dark_brush.store(brush);
  }
  return brush;
}

}  // namespace zel

extern "C" {

void zel_eme_set_fill_color(int32_t red, int32_t green, int32_t blue) {
  const COLORREF colour = zel::colour_from_channels(red, green, blue);
  zel::eme_state.fill_color.store(colour);
  // The replaced brush stays alive in the cache: class backgrounds set earlier use it.
  zel::eme_state.fill_brush.exchange(zel::brush_of(colour));
}

int32_t zel_eme_get_fill_color(void) { return static_cast<int32_t>(zel::eme_state.fill_color.load()); }

}  // extern "C"
