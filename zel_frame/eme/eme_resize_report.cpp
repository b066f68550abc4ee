// Size changes of registered children reported to the host through WasResizedCallback:
// at once, or held back while drag mode is on; and the nudge that makes a child report.
#include <algorithm>
#include <new>
#include <vector>

#include "eme_routines.h"
#include "visibility_decision.h"

namespace zel {

namespace {

constexpr UINT nudge_flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
static_assert(nudge_flags == 0x0214, "the nudge neither reorders nor activates");

void report_to_host(HWND child) {
  if (WasResizedCallback callback = eme_state.resized_callback.load(); callback != nullptr) callback(child);
}

// Held back until drag mode ends; dropped unless the parent is a host the child is
// registered with.
void hold_back(HWND child) {
  const HWND parent = GetParent(child);
  EmeLock lock;
  EmeData* data = find_eme_data(parent);
  if (data == nullptr) return;
  const int32_t index = find_child(*data, child);
  if (index < 0) return;
  data->children[index].resize_pending = 1;
  std::vector<HWND>& hosts = hosts_with_held_back_reports();
  if (std::find(hosts.begin(), hosts.end(), parent) != hosts.end()) return;
  try {
    hosts.push_back(parent);
  } catch (const std::bad_alloc&) {
    // The report waits for drag mode to end through this host itself.
  }
}

// One pixel taller and back, in one batch that the library itself positions.
void nudge(HWND child, int32_t x, int32_t y, int32_t width, int32_t height) {
  PositioningScope positioning;
  DeferBatch batch;
  if (!batch.begin(2)) return;
  if (!batch.add(child, x, y, width, height + 1, nudge_flags) || !batch.add(child, x, y, width, height, nudge_flags)) {
    batch.abandon();
    return;
  }
  batch.commit();
}

}  // namespace

std::vector<HWND>& hosts_with_held_back_reports() {
  static auto* hosts = new std::vector<HWND>();  // lives as long as the process
  return *hosts;
}

bool is_size_report(HWND window, UINT message, LPARAM lparam) {
  if (message != WM_WINDOWPOSCHANGED) return false;
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
  // Drag mode is read when the report is made, after the browser has seen the message.
  return resize_report_decision(true, is_managed(window), pos != nullptr, pos != nullptr ? pos->flags : 0, false) !=
         ResizeReport::none;
}

void report_resize(HWND window) {
  if (eme_state.drag_mode.load() == 1) {
    hold_back(window);
  } else {
    report_to_host(window);
  }
}

}  // namespace zel

using namespace zel;

extern "C" {

void zel_eme_set_was_resized_callback(WasResizedCallback callback) { eme_state.resized_callback.store(callback); }

void zel_eme_force_was_resized(void* target) {
  const HWND child = static_cast<HWND>(target);
  if (child == nullptr) return;
  RECT rect{};
  if (GetWindowRect(child, &rect)) {
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    POINT corner{rect.left, rect.top};
    if (HWND parent = GetParent(child); parent != nullptr) ScreenToClient(parent, &corner);
    if (width > 0 && height > 0) nudge(child, corner.x, corner.y, width, height);
  }
  report_to_host(child);
}

}  // extern "C"
