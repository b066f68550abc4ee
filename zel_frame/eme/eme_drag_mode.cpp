// Drag mode: one switch for the whole library, while the host drags or resizes its layout.
// The browser windows are told a size/move loop runs, and their size reports wait for its
// end, when each host drains its own children's held-back reports.
#include <vector>

#include "descendants.h"
#include "eme_routines.h"
#include "table_walk.h"

namespace zel {

namespace {

// The next child of the host not told yet, or null when all were (or the host is gone).
// Looked up afresh each time: a child's answer to the message may change the table.
HWND next_child_to_tell(HWND host, const std::vector<WindowHandle>& told) {
  EmeLock lock;
  const EmeData* data = find_eme_data(host);
  if (data == nullptr) return nullptr;
  const int32_t index = next_unvisited(data->children, data->count, told);
  return index >= 0 ? data->children[index].hwnd : nullptr;
}

void tell_children(HWND host, UINT message) {
  std::vector<WindowHandle> told;
  for (HWND child = next_child_to_tell(host, told); child != nullptr; child = next_child_to_tell(host, told)) {
    told.push_back(child);
    SendMessageW(child, message, 0, 0);
    for_each_descendant(child, [message](HWND descendant) { SendMessageW(descendant, message, 0, 0); });
  }
}

// Takes the next held-back report of the host off its table, with the callback to make it
// to; false when there is none, no callback, or drag mode is on again.
bool take_held_back_report(HWND host, HWND* child, WasResizedCallback* callback) {
  EmeLock lock;
  EmeData* data = find_eme_data(host);
  *callback = eme_state.resized_callback.load();
  if (data == nullptr || *callback == nullptr || eme_state.drag_mode.load() == 1) return false;
  const int32_t index = next_pending_report(data->children, data->count);
  if (index < 0) return false;
  data->children[index].resize_pending = 0;
  *child = data->children[index].hwnd;
  return true;
}

// Each report may remove or add children, uninstall the host or sync again: the record is
// found again by its property after every call, never kept across one.
void drain_held_back_reports(HWND host) {
  HWND child = nullptr;
  WasResizedCallback callback = nullptr;
  while (take_held_back_report(host, &child, &callback)) callback(child);
}

}  // namespace

}  // namespace zel

extern "C" void zel_eme_set_drag_mode(void* host_window, int32_t enabled) {
  const HWND host = static_cast<HWND>(host_window);
  if (host == nullptr) return;
  const bool on = enabled != 0;
  // Before any message: the host's procedure must not take drag mode's WM_ENTERSIZEMOVE for
  // a size/move loop of its own.
  zel::eme_state.drag_mode.store(on ? 1 : 0);
  const UINT message = on ? WM_ENTERSIZEMOVE : WM_EXITSIZEMOVE;
  SendMessageW(host, message, 0, 0);
  zel::tell_children(host, message);
  if (!on) zel::drain_held_back_reports(host);
}
