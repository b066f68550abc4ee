// Drag mode: one switch for the whole library, while the host drags or resizes its layout.
// The browser windows of the host that switches it are told a size/move loop runs, and the size
// reports of every host's children wait for its end, when all of them are made.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "descendants.h"
#include "eme_routines.h"
#include "table_walk.h"

namespace zel {

namespace {

// The host's children not told yet, in table order; empty when the host is gone.
std::vector<WindowHandle> children_to_tell(HWND host, const std::unordered_set<WindowHandle>& told) {
  EmeLock lock;
  const EmeData* data = find_eme_data(host);
  if (data == nullptr || data->detached != 0) return {};
  return unvisited_windows(data->children, data->count, told);
}

// Still registered with the host, looked up afresh: a child's answer may change the table.
bool still_registered(HWND host, HWND child) {
  EmeLock lock;
  const EmeData* data = find_eme_data(host);
  return data != nullptr && data->detached == 0 && find_child(*data, child) >= 0;
}

// Every child once, and every window inside it. The list is taken once and each child checked
// again before its turn; children registered meanwhile are told in a further round.
void tell_children(HWND host, UINT message) {
  std::unordered_set<WindowHandle> told;
  for (std::vector<WindowHandle> round = children_to_tell(host, told); !round.empty();
       round = children_to_tell(host, told)) {
    bool told_any = false;
    for (WindowHandle child : round) {
      if (!still_registered(host, child)) continue;
      told.insert(child);
      told_any = true;
      SendMessageW(child, message, 0, 0);
      for_each_descendant(child, [message](HWND descendant) { SendMessageW(descendant, message, 0, 0); });
    }
    if (!told_any) break;
  }
}

// Takes `child`'s held-back report off the host's table, with the callback to make it to;
// false when the drain must stop (no host, no callback, or drag mode on again). *report says
// whether this child still has a report to make.
bool take_held_back_report(HWND host, HWND child, bool* report, WasResizedCallback* callback) {
  EmeLock lock;
  EmeData* data = find_eme_data(host);
  *callback = eme_state.resized_callback.load();
  *report = false;
  if (data == nullptr || data->detached != 0 || *callback == nullptr || eme_state.drag_mode.load() == 1) return false;
  const int32_t index = find_child(*data, child);
  if (index < 0 || data->children[index].resize_pending != 1) return true;
  data->children[index].resize_pending = 0;
  *report = true;
  return true;
}

// The windows with a held-back report are listed once: while drag mode is off no new report
// is held back. Each report may remove or add children, uninstall the host or sync again: the
// record is found again by its property before every call, never kept across one. False when
// the drain had to stop (no callback, or drag mode on again): the rest waits for a later end.
bool drain_held_back_reports(HWND host) {
  std::vector<WindowHandle> pending;
  {
    EmeLock lock;
    const EmeData* data = find_eme_data(host);
    if (data == nullptr) return true;
    pending = pending_report_windows(data->children, data->count);
  }
  for (WindowHandle child : pending) {
    bool report = false;
    WasResizedCallback callback = nullptr;
    if (!take_held_back_report(host, child, &report, &callback)) return false;
    if (report) callback(child);
  }
  return true;
}

// Every host that held back a report, the one that ends drag mode first. A host stays listed
// until its drain runs to the end.
void drain_every_host(HWND ending) {
  std::vector<HWND> hosts{ending};
  {
    EmeLock lock;
    for (HWND host : hosts_with_held_back_reports()) {
      if (host != ending) hosts.push_back(host);
    }
  }
  for (HWND host : hosts) {
    if (!drain_held_back_reports(host)) return;
    EmeLock lock;
    std::vector<HWND>& listed = hosts_with_held_back_reports();
    listed.erase(std::remove(listed.begin(), listed.end(), host), listed.end());
  }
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
  if (!on) zel::drain_every_host(host);
}
