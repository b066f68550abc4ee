// Browser windows destroyed without any message to the library: the system destroys a thread's
// windows when the thread ends, and none of their procedures runs. The library still counts
// such a window alive until a sync's batch or a requested sync's post fails on it; then
// everything it kept for the window goes here, so that the window never holds the live ones
// back and a new window that gets its handle starts afresh.
#include "eme_routines.h"
#include "subclass_chain.h"

namespace zel {

namespace {

// Returns the hosts whose syncs were on their way to the window.
std::vector<WindowHandle> forget_gone_window(HWND window) {
  std::vector<WindowHandle> syncs = posted_syncs().drop(window);
  forget_links_of_gone_window(window);
  // The window's property went with it; the reference it held on its paint state did not.
  release_paint_state(forget_window(window).paint_state);
  return syncs;
}

}  // namespace

void forget_dead_child(HWND host, HWND window) {
  {
    EmeLock lock;
    if (EmeData* data = find_eme_data(host); data != nullptr) {
      if (const int32_t index = find_child(*data, window); index >= 0) data->children[index].destroyed = 1;
    }
  }
  std::vector<WindowHandle> syncs = forget_gone_window(window);
  // The windows hooked with it went with the same thread, as a rule: each one gone goes too.
  for (HWND inside : forget_hook_holds(window)) {
    if (IsWindow(inside)) continue;
    forget_hook_holds(inside);
    for (WindowHandle waiting : forget_gone_window(inside)) syncs.push_back(waiting);
  }
  for (WindowHandle waiting : syncs) request_sync_for(waiting);
}

void Win32SyncPlatform::forget_dead(WindowHandle host, WindowHandle window) { forget_dead_child(host, window); }

}  // namespace zel
