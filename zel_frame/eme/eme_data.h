// The records of the embedded browser windows, their window properties and the library-wide
// state they share.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "batch_count.h"
#include "child_table.h"
#include "eme_child.h"
#include "window_cache.h"
#include "zel_frame.h"

static_assert(sizeof(HWND) == sizeof(zel::WindowHandle), "window handles are the platform's HWND");

namespace zel {

inline constexpr wchar_t eme_data_property[] = L"ZelEmeData";
inline constexpr wchar_t child_proc_property[] = L"ZelEmeChildProc";
inline constexpr wchar_t paint_state_property[] = L"ZelEmePaintState";
inline constexpr wchar_t managed_property[] = L"ZelEmeManaged";
inline constexpr wchar_t managed_hidden_property[] = L"ZelEmeManagedHidden";
// Left on browser windows by another component; only removed here, at WM_NCDESTROY.
inline constexpr wchar_t host_ptr_property[] = L"EmeHostPtr";

// Posted to a registered child: run a batched sync of the host in wParam on its thread.
constexpr UINT EME_SYNC_MESSAGE = WM_APP + 77;
static_assert(EME_SYNC_MESSAGE == 0x804D, "the private sync message");

// One per installed host, attached as "ZelEmeData". The table and the record are read and
// written only under the library's lock (EmeLock): the posted sync walks them on the
// browser windows' thread while the host's thread may add, remove or uninstall.
struct EmeData {
  HWND hwnd;
  EmeChild* children;  // entries 0 .. count-1 in use
  int32_t count;
  int32_t capacity;
  WNDPROC prev_proc;     // null: messages go to DefWindowProcW
  int32_t in_size_move;  // inside a size/move loop not started by drag mode
  uint64_t removed_at;   // GetTickCount64 at the last removal; 0: none pending
  ChildIndex* index;     // where each registered window stands in `children`
  int32_t detached;      // zel_eme_uninstall has claimed the record: no export registers into it
};

// Shared by a registered child and every window hooked with it ("ZelEmePaintState").
struct EmePaintState {
  int32_t dark;        // 1: WM_PAINT fills with the dark colour; 0: it only validates
  volatile LONG refs;  // windows whose property refers to it; changed only atomically
};

using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
using DwmFlushFn = HRESULT(WINAPI*)();

constexpr COLORREF default_fill_color = 0x001E1E1E;

// One instance per loaded library, shared by all hosts. in_batch is the count of
// batch_count.h. Values read by window procedures on other threads are atomics.
struct EmeLibraryState {
  std::atomic<COLORREF> fill_color{default_fill_color};
  std::atomic<HBRUSH> fill_brush{nullptr};
  std::atomic<HBRUSH> dark_brush{nullptr};
  std::atomic<int32_t> drag_mode{0};
  std::atomic<int32_t> text_focused{0};
  std::atomic<WasResizedCallback> resized_callback{nullptr};
  std::atomic<int32_t> dwm_loaded{0};
  std::atomic<DwmSetWindowAttributeFn> dwm_set_window_attribute{nullptr};
  std::atomic<DwmFlushFn> dwm_flush{nullptr};
};

extern EmeLibraryState eme_state;

// Reads go to the library's copy of its properties (window_cache.h); writes go to both.

// The host's record, or null. Dereference it only under the library's lock.
inline EmeData* find_eme_data(HWND host) { return host == nullptr ? nullptr : cached_window(host).host_data; }

inline EmePaintState* find_paint_state(HWND window) { return cached_window(window).paint_state; }

// Only meaningful for hooked windows: the copy is kept for them alone.
inline bool is_managed(HWND window) { return cached_window(window).managed != 0; }
inline bool is_managed_hidden(HWND window) { return cached_window(window).managed_hidden != 0; }
inline bool is_hooked(HWND window) { return cached_window(window).saved_proc != nullptr; }

inline void set_managed(HWND window, bool managed) {
  if (window != nullptr) record_managed(window, managed);
}

inline void set_managed_hidden(HWND window, bool hidden) {
  if (window != nullptr) record_managed_hidden(window, hidden);
}

}  // namespace zel
