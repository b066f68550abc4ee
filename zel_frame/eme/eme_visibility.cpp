// Showing, hiding and swapping browser windows, and the visibility part of their position
// filter: a child the host wants hidden stays hidden until the library itself shows it.
#include <vector>

#include "eme_routines.h"
#include "swap_list.h"
#include "visibility_decision.h"

namespace zel {

namespace {

void set_dark(HWND window, int32_t dark) {
  if (EmePaintState* state = find_paint_state(window); state != nullptr) state->dark = dark;
}

// The property first, then the paint state: the show that follows must pass the filter.
void mark_shown(HWND window) {
  set_managed_hidden(window, false);
  set_dark(window, 0);
}

void mark_hidden(HWND window) {
  set_managed_hidden(window, true);
  set_dark(window, 1);
}

// ShowWindow on another thread's window waits until that thread handles it: a host that hides
// a view from its application thread while the toolkit thread waits for that thread would
// deadlock. Another thread's window is shown or hidden when its thread next runs; the hidden
// state above is already in place, so nobody else can show it meanwhile.
void show_without_waiting(HWND window, int command) {
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    ShowWindow(window, command);
  } else {
    ShowWindowAsync(window, command);
  }
}

// Where a window the swap hides lies in its parent, to be repainted there once it is hidden.
struct Uncovered {
  HWND parent;
  RECT area;
};

// The swap hides without redrawing (the shown views paint what they cover), so what the hidden
// views leave uncovered is repainted by their parents afterwards. Only visible ones uncover
// anything.
std::vector<Uncovered> areas_to_uncover(void* const* hide, int32_t hide_count) {
  std::vector<Uncovered> areas;
  for (int32_t i = 0; hide != nullptr && i < hide_count; ++i) {
    const HWND window = static_cast<HWND>(hide[i]);
    if (window == nullptr || !IsWindowVisible(window)) continue;
    const HWND parent = GetParent(window);
    RECT area{};
    if (parent == nullptr || !GetWindowRect(window, &area)) continue;
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
    areas.push_back({parent, area});
  }
  return areas;
}

// Repaints the parents' areas. A parent with WS_CLIPCHILDREN (as every host has) paints only
// around the shown views, which do not flash; one without it has its children there repaint
// over it too.
void repaint_uncovered(const std::vector<Uncovered>& areas) {
  for (const Uncovered& u : areas) RedrawWindow(u.parent, &u.area, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

// The host's registered children as the swap sees them; empty when it is not installed.
std::vector<SwapTarget> swap_targets(HWND host) {
  std::vector<SwapTarget> targets;
  EmeLock lock;
  const EmeData* data = find_eme_data(host);
  if (data == nullptr) return targets;
  targets.reserve(static_cast<size_t>(data->count));
  for (int32_t i = 0; i < data->count; ++i) {
    const EmeChild& c = data->children[i];
    targets.push_back({c.hwnd, c.x, c.y, c.width, c.height});
  }
  return targets;
}

// After the commit: the children shown at their targets now stand there. The commit sent
// messages whose reports may have changed the table, so each one is looked up again; one
// whose target changed meanwhile stays dirty.
void mark_applied(HWND host, const std::vector<SwapMove>& placed) {
  EmeLock lock;
  EmeData* data = find_eme_data(host);
  if (data == nullptr) return;
  for (const SwapMove& move : placed) {
    const int32_t index = find_child(*data, static_cast<HWND>(move.hwnd));
    if (index < 0) continue;
    EmeChild& child = data->children[index];
    const Bounds bounds{move.x, move.y, move.width, move.height};
    if (target_of(child) != bounds) continue;
    set_applied(child, bounds);
    child.dirty = 0;
  }
}

}  // namespace

void note_show_window(EmePaintState* state, WPARAM wparam) {
  if (darkens_on_show_window(wparam)) state->dark = 1;
}

void note_hiding(EmePaintState* state, const WINDOWPOS& pos) {
  if (darkens_on_position_change(pos.flags)) state->dark = 1;
}

void filter_hidden_show(HWND window, WINDOWPOS& pos) {
  if ((pos.flags & SWP_SHOWWINDOW) == 0) return;
  pos.flags = filter_outside_show(pos.flags, library_positioning(), is_managed_hidden(window));
}

}  // namespace zel

using namespace zel;

extern "C" {

void zel_eme_show_child(void* target) {
  const HWND child = static_cast<HWND>(target);
  if (child == nullptr) return;
  mark_shown(child);
  show_without_waiting(child, SW_SHOWNOACTIVATE);
}

void zel_eme_hide_child(void* target) {
  const HWND child = static_cast<HWND>(target);
  if (child == nullptr) return;
  mark_hidden(child);
  show_without_waiting(child, SW_HIDE);
}

int32_t zel_eme_swap_children(void* host_window, void* const* hide, int32_t hide_count, void* const* show,
                              int32_t show_count) {
  const HWND host = static_cast<HWND>(host_window);
  if (swap_counts_refused(hide_count, show_count)) return ZEL_EME_ERR_NEGATIVE_COUNT;
  const int32_t expected = swap_batch_size(hide, hide_count, show, show_count);
  if (expected <= 0) return 0;

  // Declared before the batch, so the batch is committed while the count still lets the
  // library's own shows through the filters.
  PositioningScope positioning;
  DeferBatch batch;
  if (!batch.begin(expected)) return 0;

  for (int32_t i = 0; hide != nullptr && i < hide_count; ++i) {
    if (hide[i] != nullptr) mark_hidden(static_cast<HWND>(hide[i]));
  }
  for (int32_t i = 0; show != nullptr && i < show_count; ++i) {
    if (show[i] != nullptr) mark_shown(static_cast<HWND>(show[i]));
  }

  const std::vector<Uncovered> uncovered = areas_to_uncover(hide, hide_count);
  const std::vector<SwapTarget> targets = swap_targets(host);
  const std::vector<SwapMove> moves = build_swap_moves(hide, hide_count, show, show_count, targets.data(),
                                                       static_cast<int32_t>(targets.size()));
  std::vector<SwapMove> placed;
  int32_t joined = 0;
  for (const SwapMove& move : moves) {
    const HWND window = static_cast<HWND>(move.hwnd);
    // A destroyed window would make the platform drop the whole batch.
    if (!IsWindow(window)) continue;
    if (!batch.add(window, move.x, move.y, move.width, move.height, move.flags)) {
      // The platform has dropped the batch: nothing of it takes effect.
      batch.abandon();
      return 0;
    }
    ++joined;
    if (move.at_target) placed.push_back(move);
  }
  batch.commit();
  repaint_uncovered(uncovered);
  mark_applied(host, placed);
  return joined;
}

}  // extern "C"
