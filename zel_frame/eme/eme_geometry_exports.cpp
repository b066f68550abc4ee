// Child geometry: target bounds, the two sync strategies, the posted sync and the filter that
// keeps everyone else from moving a registered child.
#include "child_sync.h"
#include "child_table.h"
#include "eme_routines.h"

namespace zel {

namespace {

HWND as_window(void* window) { return static_cast<HWND>(window); }

enum class SyncStrategy { none, batched, two_phase };

// The batched path inside drag mode and the host's own size/move loop, else the two phases.
SyncStrategy strategy_for(HWND host) {
  EmeLock lock;
  const EmeData* data = find_eme_data(host);
  if (data == nullptr) return SyncStrategy::none;
  if (eme_state.drag_mode.load() == 1 || data->in_size_move == 1) return SyncStrategy::batched;
  return SyncStrategy::two_phase;
}

// The first registered child that runs the library's procedure receives the posted sync: a
// destroyed or unhooked first child would otherwise swallow every requested sync of the host.
// The post is noted under the lock, so a removal of the receiver that follows sees it coming.
// Nothing here asks the window server: the library's own bookkeeping knows the live children.
HWND choose_receiver(HWND host) {
  EmeLock lock;
  const EmeData* data = find_eme_data(host);
  if (data == nullptr || data->detached != 0) return nullptr;
  for (int32_t i = 0; i < data->count; ++i) {
    const EmeChild& child = data->children[i];
    if (child.hwnd == nullptr || child.destroyed != 0 || !is_hooked(child.hwnd)) continue;
    if (!posted_syncs().posting(child.hwnd, host)) return nullptr;
    return child.hwnd;
  }
  return nullptr;
}

}  // namespace

void request_sync_for(HWND host) {
  HWND tried = nullptr;
  for (;;) {
    const HWND receiver = choose_receiver(host);
    // The same receiver again: it could not be forgotten (no longer registered meanwhile).
    if (receiver == nullptr || receiver == tried) return;
    if (PostMessageW(receiver, EME_SYNC_MESSAGE, reinterpret_cast<WPARAM>(host), 0)) return;
    posted_syncs().handled(receiver, host);
    // A full queue loses this sync like any post; a window gone unseen (its thread ended) is
    // forgotten, and the next child takes the sync.
    if (IsWindow(receiver)) return;
    forget_dead_child(host, receiver);
    tried = receiver;
  }
}

void run_posted_sync(WPARAM host) {
  if (host == 0) return;
  Win32SyncPlatform platform;
  apply_pending(platform, reinterpret_cast<HWND>(host));
}

void filter_geometry(HWND window, WINDOWPOS& pos) {
  if (!library_positioning() && is_managed(window)) pos.flags |= SWP_NOSIZE | SWP_NOMOVE;
}

}  // namespace zel

using namespace zel;

extern "C" {

void zel_eme_set_bounds(void* window, void* child, int32_t x, int32_t y, int32_t width, int32_t height) {
  EmeLock lock;
  EmeData* data = find_eme_data(as_window(window));
  if (data == nullptr) return;
  const int32_t index = find_child(*data, as_window(child));
  if (index >= 0) update_target(data->children[index], {x, y, width, height});
}

int32_t zel_eme_sync(void* window) {
  const HWND host = as_window(window);
  Win32SyncPlatform platform;
  switch (strategy_for(host)) {
    case SyncStrategy::batched:
      return apply_pending(platform, host);
    case SyncStrategy::two_phase:
      return two_phase_sync(platform, host);
    case SyncStrategy::none:
      break;
  }
  return 0;
}

int32_t zel_eme_sync_to(void* window) {
  Win32SyncPlatform platform;
  return apply_pending(platform, as_window(window));
}

void zel_eme_request_sync(void* window) { request_sync_for(as_window(window)); }

}  // extern "C"
