// Browser windows destroyed without any message to the library: the system destroys a thread's
// windows when the thread ends, and none of their procedures runs. The library still counts
// such a window alive until a sync's batch or a requested sync's post fails on it; then
// everything it kept for the window goes here, so that the window never holds the live ones
// back and a new window that gets its handle starts afresh.
#include "eme_routines.h"
#include "subclass_chain.h"

namespace zel {

void forget_dead_child(HWND host, HWND window) {
  {
    EmeLock lock;
    if (EmeData* data = find_eme_data(host); data != nullptr) {
      if (const int32_t index = find_child(*data, window); index >= 0) data->children[index].destroyed = 1;
    }
  }
  const std::vector<WindowHandle> syncs = posted_syncs().drop(window);
  forget_links_of_gone_window(window);
  // The window's property went with it; the reference it held on its paint state did not.
  release_paint_state(forget_window(window).paint_state);
  for (WindowHandle waiting : syncs) request_sync_for(waiting);
}

void Win32SyncPlatform::forget_dead(WindowHandle host, WindowHandle window) { forget_dead_child(host, window); }

}  // namespace zel
