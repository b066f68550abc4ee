#include "client_mouse.h"
#include "frame_routines.h"

namespace zel {

// wParam stays 0: the host's title bar gets no key-state flags with the forwarded message.
void forward_to_client(HWND hwnd, UINT message, LPARAM lparam) {
  RECT window{};
  GetWindowRect(hwnd, &window);
  const int64_t client_lparam =
      client_mouse_lparam(static_cast<int64_t>(lparam), {window.left, window.top, window.right, window.bottom});
  SendMessageW(hwnd, message, 0, static_cast<LPARAM>(client_lparam));
}

}  // namespace zel
