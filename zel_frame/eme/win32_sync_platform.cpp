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

namespace {

// A copy of the window's own region, or null when it has none.
HRGN own_region_of(HWND window) {
  HRGN own = CreateRectRgn(0, 0, 0, 0);
  if (own != nullptr && GetWindowRgn(window, own) == ERROR) {
    DeleteObject(own);
    own = nullptr;
  }
  return own;
}

// The same pixels: the window server may hand a region back in other rectangles.
bool same_area(HRGN a, HRGN b) {
  HRGN difference = CreateRectRgn(0, 0, 0, 0);
  if (difference == nullptr) return false;
  const bool same = CombineRgn(difference, a, b, RGN_XOR) == NULLREGION;
  DeleteObject(difference);
  return same;
}

HRGN copy_of(HRGN region) {
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  if (copy != nullptr) CombineRgn(copy, region, nullptr, RGN_COPY);
  return copy;
}

void delete_region(void* region) {
  if (region != nullptr) DeleteObject(static_cast<HRGN>(region));
}

}  // namespace

// A window with rounded corners (a region of its own) keeps them: the clip lies within its
// region, and the region comes back with the unclip.
bool Win32SyncPlatform::clip_window(WindowHandle window, int32_t width, int32_t height, ClipMemo* memo) {
  *memo = ClipMemo{};
  HRGN clip = CreateRectRgn(0, 0, width, height);
  if (clip == nullptr) return false;
  HRGN own = own_region_of(window);
  if (own != nullptr) CombineRgn(clip, clip, own, RGN_AND);
  HRGN copy = copy_of(clip);
  // The window owns the region once it is set; a refused region is still ours.
  if (copy == nullptr || SetWindowRgn(window, clip, FALSE) == 0) {
    DeleteObject(clip);
    delete_region(own);
    delete_region(copy);
    return false;
  }
  *memo = {own, copy};
  return true;
}

void Win32SyncPlatform::unclip_window(WindowHandle window, const ClipMemo& memo) {
  // The window may have set a region of its own for its new size meanwhile (in WM_SIZE): that
  // one stays. Otherwise its region before the clip, or none, comes back.
  HRGN now = CreateRectRgn(0, 0, 0, 0);
  const bool still_clipped =
      now != nullptr && GetWindowRgn(window, now) != ERROR && same_area(now, static_cast<HRGN>(memo.clip));
  delete_region(now);
  delete_region(memo.clip);
  if (!still_clipped) {
    delete_region(memo.own_region);
    return;
  }
  if (SetWindowRgn(window, static_cast<HRGN>(memo.own_region), FALSE) == 0) delete_region(memo.own_region);
}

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
