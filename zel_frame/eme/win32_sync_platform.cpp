// The Win32 form of the sync platform and the DeferWindowPos batch.
#include "eme_routines.h"
#include "library_entry.h"

namespace zel {

DeferBatch::~DeferBatch() {
  // Never leak a batch handle: one left open takes effect as added.
  if (handle_ != nullptr) EndDeferWindowPos(handle_);
}

bool DeferBatch::begin(int32_t expected) {
  handle_ = BeginDeferWindowPos(expected > 0 ? expected : 1);
  return handle_ != nullptr;
}

bool DeferBatch::add(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, UINT flags) {
  if (handle_ == nullptr) return false;
  // On failure the platform has freed the batch; the old handle must not be used again.
  handle_ = DeferWindowPos(handle_, window, nullptr, x, y, width, height, flags);
  return handle_ != nullptr;
}

void DeferBatch::commit() {
  HDWP handle = handle_;
  handle_ = nullptr;
  if (handle != nullptr) EndDeferWindowPos(handle);
}

void DeferBatch::abandon() { handle_ = nullptr; }

void Win32SyncPlatform::lock_tables() { frame_lock_enter(); }

void Win32SyncPlatform::unlock_tables() { frame_lock_leave(); }

bool Win32SyncPlatform::find_table(WindowHandle host, HostTable* table) {
  const EmeData* data = find_eme_data(host);
  if (data == nullptr) return false;
  *table = {data->children, data->count, data->in_size_move, data->index};
  return true;
}

bool Win32SyncPlatform::known_alive(WindowHandle window) { return is_hooked(window); }

bool Win32SyncPlatform::window_exists(WindowHandle window) { return window != nullptr && IsWindow(window) != FALSE; }

bool Win32SyncPlatform::begin_batch(int32_t expected) { return batch_.begin(expected); }

bool Win32SyncPlatform::add_to_batch(WindowHandle window, const Bounds& bounds, uint32_t flags) {
  return batch_.add(window, bounds.x, bounds.y, bounds.width, bounds.height, flags);
}

void Win32SyncPlatform::commit_batch() { batch_.commit(); }

void Win32SyncPlatform::abandon_batch() { batch_.abandon(); }

bool Win32SyncPlatform::window_size(WindowHandle window, int32_t* width, int32_t* height) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return false;
  *width = rect.right - rect.left;
  *height = rect.bottom - rect.top;
  return true;
}

bool Win32SyncPlatform::clip_window(WindowHandle window, int32_t width, int32_t height) {
  HRGN region = CreateRectRgn(0, 0, width, height);
  if (region == nullptr) return false;
  // The window owns the region once it is set; a refused region is still ours.
  if (SetWindowRgn(window, region, FALSE) == 0) {
    DeleteObject(region);
    return false;
  }
  return true;
}

void Win32SyncPlatform::unclip_window(WindowHandle window) { SetWindowRgn(window, nullptr, FALSE); }

void Win32SyncPlatform::fill_window(WindowHandle window) {
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, get_fill_brush());
  ReleaseDC(window, dc);
}

void Win32SyncPlatform::flush_compositor() {
  if (DwmFlushFn flush = eme_state.dwm_flush.load(); flush != nullptr) flush();
}

}  // namespace zel
