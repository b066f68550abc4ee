// The syncs posted to browser windows and not yet handled. While one is on its way to a window,
// the library's procedure stays in that window's chain (so the private message never reaches
// the browser's own procedure, and the sync still runs); when the window is destroyed with a
// sync on its way, the sync is requested again from another child of the host.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "eme_child.h"

namespace zel {

class PostedSyncs {
 public:
  // A sync for `host` is about to be posted to `receiver`; false without memory.
  bool posting(WindowHandle receiver, WindowHandle host);
  // Posting failed, or the receiver's procedure handled the message for `host`.
  void handled(WindowHandle receiver, WindowHandle host);
  // A sync is still on its way to the window.
  bool pending(WindowHandle receiver);
  // The window is destroyed: its syncs will never arrive. Returns the hosts they were for.
  std::vector<WindowHandle> drop(WindowHandle receiver);

 private:
  struct Entry {
    WindowHandle receiver;
    WindowHandle host;
    int32_t count;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace zel
