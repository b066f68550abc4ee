// Subclassing of browser windows: hook_window, unhook_window, the shared paint state, and
// the holds that decide when a registered child and the windows inside it are hooked.
#include <cstdlib>
#include <mutex>
#include <new>

#include "descendants.h"
#include "eme_routines.h"
#include "hook_holds.h"
#include "subclass_chain.h"

namespace zel {

namespace {

WNDPROC as_procedure(HANDLE value) { return reinterpret_cast<WNDPROC>(value); }

// Serialises the registrations' hooking and unhooking with their holds, so that a window added
// to one host while it leaves another ends hooked. Held across window-long and property calls
// only, which send no message.
std::mutex& registration_mutex() {
  static auto* mutex = new std::mutex();  // lives as long as the process
  return *mutex;
}

HookHolds& hook_holds() {
  static auto* holds = new HookHolds();  // lives as long as the process
  return *holds;
}

}  // namespace

PostedSyncs& posted_syncs() {
  static auto* syncs = new PostedSyncs();  // lives as long as the process
  return *syncs;
}

void release_paint_state(EmePaintState* state) {
  if (state != nullptr && InterlockedDecrement(&state->refs) == 0) std::free(state);
}

bool hook_window(HWND window, EmePaintState* state) {
  // The property, not the copy: someone else may have given the window a paint state.
  bool attached = false;
  if (state != nullptr && GetPropW(window, paint_state_property) == nullptr) {
    attached = record_paint_state(window, state);
    if (attached) InterlockedIncrement(&state->refs);
  }
  if (GetPropW(window, child_proc_property) != nullptr) return true;

  // Messages go on to the procedure the library replaces, whatever it is. Another component's
  // early-paint subclass ("MorvEarlyPaintProc" names the procedure it replaced) stays in the
  // chain: the window's current procedure may be it or a later subclass that passes on to it,
  // and nothing tells the two apart, so skipping to the early-paint's predecessor could cut a
  // later subclass out for good. The library answers the paints itself (child_wnd_proc), so the
  // early-paint subclass no longer paints while the window is registered.
  if (link_procedure(window, &child_wnd_proc, [window](WNDPROC next) { record_hooked(window, next); }) !=
      LinkResult::failed) {
    return true;
  }
  // A window that cannot be subclassed (gone, or another process's) keeps nothing of the
  // library. The caller frees a paint state that no window took.
  if (attached) {
    record_paint_state(window, nullptr);
    InterlockedDecrement(&state->refs);
  }
  return false;
}

void unhook_window(HWND window) {
  if (HANDLE saved = GetPropW(window, child_proc_property); saved != nullptr) {
    // A sync posted to this window is still to come: the library's procedure stays in the
    // chain until it has handled it, so the browser's own procedure never sees it.
    unlink_procedure(window, &child_wnd_proc, as_procedure(saved), posted_syncs().pending(window),
                     [window] { record_unhooked(window); });
  }
  auto* state = static_cast<EmePaintState*>(GetPropW(window, paint_state_property));
  if (state != nullptr) {
    record_paint_state(window, nullptr);
    release_paint_state(state);
  }
}

int32_t hook_registered_child(HWND child) {
  std::lock_guard<std::mutex> lock(registration_mutex());
  try {
    // Holds of a window that is not hooked belong to one that had the handle and went unseen.
    if (GetPropW(child, child_proc_property) == nullptr) hook_holds().forget(child);
    if (!hook_holds().register_child(child)) return ZEL_EME_OK;  // hooked for its other registration
  } catch (const std::bad_alloc&) {
    return ZEL_EME_ERR_TABLE_GROWTH;
  }
  auto* state = static_cast<EmePaintState*>(GetPropW(child, paint_state_property));
  if (state == nullptr) state = static_cast<EmePaintState*>(std::calloc(1, sizeof(EmePaintState)));
  if (state == nullptr) {
    hook_holds().unregister_child(child);
    return ZEL_EME_ERR_TABLE_GROWTH;
  }
  if (!hook_window(child, state)) {
    hook_holds().unregister_child(child);
    if (state->refs == 0) std::free(state);
    return ZEL_EME_ERR_HOOK_FAILED;
  }
  for_each_descendant(child, [child, state](HWND inside) {
    hook_window(inside, state);
    try {
      hook_holds().hold_inside(child, inside);
    } catch (const std::bad_alloc&) {
      // Not held: it is let go with the last window that holds it, or stays hooked.
    }
  });
  if (state->refs == 0) std::free(state);  // no window took it
  return ZEL_EME_OK;
}

bool unhook_registered_child(HWND child) {
  std::lock_guard<std::mutex> lock(registration_mutex());
  const HookHolds::Release release = hook_holds().unregister_child(child);
  for (HWND window : release.unhook) unhook_window(window);
  return release.last;
}

std::vector<HWND> forget_hook_holds(HWND window) {
  std::lock_guard<std::mutex> lock(registration_mutex());
  return hook_holds().forget(window);
}

}  // namespace zel
