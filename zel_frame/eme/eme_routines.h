// The routines the parts of the embedded-window subsystem call in each other: registry and
// geometry (hooks, lookup, lock, batches, syncs) and visibility, painting and input (the
// branches of child_wnd_proc and the fill brush).
#pragma once

#include <windows.h>

#include <cstdint>

#include "eme_data.h"
#include "posted_syncs.h"
#include "sync_platform.h"

namespace zel {

// ---- Registry --------------------------------------------------------------------------

LRESULT CALLBACK host_wnd_proc(HWND host, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK child_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Subclasses one window and gives it the paint state (a window that has one keeps it). False
// when the window cannot be subclassed; it then keeps nothing of the library.
bool hook_window(HWND window, EmePaintState* state);
// Undoes hook_window on one window and drops its paint-state reference.
void unhook_window(HWND window);

// The child is registered with one host more: on its first registration it and the windows
// inside it are hooked and share one paint state. 0, or the add_child result when the child
// cannot be hooked (it is then held by nothing).
int32_t hook_registered_child(HWND child);
// The child is registered with one host less; the windows nothing holds any more are unhooked
// (hook_holds.h). True when the child is registered with no host now.
bool unhook_registered_child(HWND child);
// The window is gone: what holds its hook, and what it holds, is forgotten. Returns the windows
// it held, which were inside it.
std::vector<HWND> forget_hook_holds(HWND window);
// Drops one reference; frees the record with the last one.
void release_paint_state(EmePaintState* state);

// Index of `child` in the host's table (first match), -1 if absent. Under the lock only.
int32_t find_child(const EmeData& data, HWND child);

// A registered child's window is being destroyed: its entry (in its parent's table) is never
// moved again, and no sync is posted to it.
void note_child_destroyed(HWND window);
// A child of the host is found gone although no message told the library (its thread ended):
// its entry is marked destroyed and everything the library kept for the window is dropped.
// Takes the lock itself; call it without.
void forget_dead_child(HWND host, HWND window);

// The syncs posted to browser windows and not handled yet.
PostedSyncs& posted_syncs();

// Posts a batched sync of the host to its first registered child that runs the library's
// procedure (zel_eme_request_sync).
void request_sync_for(HWND host);

// The brush of every fill of this subsystem (the fill colour).
HBRUSH get_fill_brush();

// Resolves DwmSetWindowAttribute and DwmFlush once; tries again later if the first is missing.
void load_dwm();

// The library's lock around every host record and child table, for the life of the library.
// Never held across positioning, SendMessageW, PostMessageW, a callback or a question to the
// window server about another window: they cross threads or take long.
class EmeLock {
 public:
  EmeLock();
  ~EmeLock();
  EmeLock(const EmeLock&) = delete;
  EmeLock& operator=(const EmeLock&) = delete;
};

// ---- Geometry --------------------------------------------------------------------------

// A batch of window positions over Begin/Defer/EndDeferWindowPos. A failed add means the
// platform dropped the batch: the caller abandons it and must not commit.
class DeferBatch {
 public:
  DeferBatch() = default;
  ~DeferBatch();  // a batch neither committed nor abandoned is committed
  DeferBatch(const DeferBatch&) = delete;
  DeferBatch& operator=(const DeferBatch&) = delete;

  bool begin(int32_t expected);
  bool add(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, UINT flags);
  void commit();
  void abandon();
  bool open() const { return handle_ != nullptr; }

 private:
  HDWP handle_ = nullptr;
};

// The Win32 form of the sync platform: records found by property, the library's lock, a
// DeferBatch, regions, device contexts and DwmFlush.
class Win32SyncPlatform final : public SyncPlatform {
 public:
  void lock_tables() override;
  void unlock_tables() override;
  bool find_table(WindowHandle host, HostTable* table) override;
  bool known_alive(WindowHandle window) override;
  bool window_exists(WindowHandle window) override;
  void forget_dead(WindowHandle host, WindowHandle window) override;
  bool begin_batch(int32_t expected) override;
  bool add_to_batch(WindowHandle window, const Bounds& bounds, uint32_t flags) override;
  void commit_batch() override;
  void abandon_batch() override;
  bool window_size(WindowHandle window, int32_t* width, int32_t* height) override;
  bool clip_window(WindowHandle window, int32_t width, int32_t height, ClipMemo* memo) override;
  void unclip_window(WindowHandle window, const ClipMemo& memo) override;
  void fill_window(WindowHandle window) override;
  void flush_compositor() override;

 private:
  DeferBatch batch_;
};

// Runs the batched sync of the host named by a posted EME_SYNC_MESSAGE.
void run_posted_sync(WPARAM host);

// The geometry filter of WM_WINDOWPOSCHANGING: outside the library's own positioning a
// registered child keeps its position and size.
void filter_geometry(HWND window, WINDOWPOS& pos);

// ---- Visibility, painting and input ---------------------------------------------------

// The process-wide brush of the current fill colour (created on first use).
HBRUSH fill_brush_current();
// Gives the window's class a background brush of the fill colour (the class keeps using it).
void set_class_fill(HWND window);

// child_wnd_proc step 3, WM_SHOWWINDOW on a window with a paint state.
void note_show_window(EmePaintState* state, WPARAM wparam);
// child_wnd_proc step 3, WM_WINDOWPOSCHANGING, before the geometry filter: a hide darkens.
void note_hiding(EmePaintState* state, const WINDOWPOS& pos);
// child_wnd_proc step 3, WM_WINDOWPOSCHANGING, after the geometry filter: a child the host
// wants hidden is shown only by the library's own batches.
void filter_hidden_show(HWND window, WINDOWPOS& pos);
// child_wnd_proc step 4 (text focus on): true when the message is answered with *result.
bool refuse_activation(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
// child_wnd_proc step 5 (text focus on): true when the message is answered with *result.
bool forward_key(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
// child_wnd_proc step 6: WM_ERASEBKGND of any hooked window.
LRESULT erase_hooked_background(HWND window, WPARAM wparam);
// child_wnd_proc step 7: WM_PAINT of a window with a paint state.
LRESULT paint_hooked_window(HWND window, EmePaintState* state);
// child_wnd_proc step 8: is this a size change of a registered child (noted before passing
// on), and its report after the message was passed on.
bool is_size_report(HWND window, UINT message, LPARAM lparam);
void report_resize(HWND window);

// The hosts that held back a size report since drag mode last ended, for the drain at its end
// (drag mode is one switch for every host). Under the lock only.
std::vector<HWND>& hosts_with_held_back_reports();

}  // namespace zel
