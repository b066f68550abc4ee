// Putting the library's window procedures (the frame's, the host's and the browser windows')
// into windows' procedure chains and taking them out again, from whichever thread the host
// calls, while other components subclass the same windows.
//
// The rules: where a procedure passes messages on is recorded before the procedure is
// swapped in, so the first message the window's thread hands it already finds it; when the
// procedure goes, the window's procedure is put back before the record is forgotten, so a
// message handed to the library's procedure meanwhile still finds it; and the window's
// procedure is put back only while the library's procedure is the window's current one.
// When another component subclassed the window later, putting the old procedure back would
// cut that component out (and, once it unhooks, leave the library's procedure in front with
// nowhere to pass messages): the library's procedure stays in the chain as a pass-through
// and leaves it by itself once it is the window's current procedure again.
#pragma once

#include <windows.h>

namespace zel {

enum class LinkResult {
  failed,   // the window cannot be subclassed; the record was told null
  linked,   // swapped in at the front of the chain
  revived,  // it was still in the chain as a pass-through and passes on to the same place
};

using RecordNext = void (*)(void* context, WNDPROC next);
using ForgetRecord = void (*)(void* context);

LinkResult link_procedure_raw(HWND window, WNDPROC procedure, RecordNext record, void* context);
void unlink_procedure_raw(HWND window, WNDPROC procedure, WNDPROC next, bool stay, ForgetRecord forget,
                          void* context);

// Puts `procedure` in front of the window's chain. `record(next)` stores the procedure it
// passes on to: before the swap, and again with the procedure the swap really replaced when
// another thread changed the chain meanwhile.
template <typename Record>
LinkResult link_procedure(HWND window, WNDPROC procedure, Record record) {
  return link_procedure_raw(
      window, procedure, [](void* context, WNDPROC next) { (*static_cast<Record*>(context))(next); }, &record);
}

// Takes `procedure` out of the window's chain (or leaves it as a pass-through), then calls
// `forget()` to drop the record. With `stay` it remains in the chain as a pass-through even
// when it could leave (a posted message of the library is still to come and must not reach
// the window's own procedure).
template <typename Forget>
void unlink_procedure(HWND window, WNDPROC procedure, WNDPROC next, bool stay, Forget forget) {
  unlink_procedure_raw(
      window, procedure, next, stay, [](void* context) { (*static_cast<Forget*>(context))(); }, &forget);
}

// For `procedure` called for a window it holds no record of: the procedure to pass the
// message on to, or null when it is not in the window's chain as a pass-through either.
// Leaves the chain first when `procedure` is the window's current one and `may_leave`.
WNDPROC pass_through_target(HWND window, WNDPROC procedure, bool may_leave);

// The whole answer of `procedure` for a window it holds no record of: the message goes on
// where pass_through_target says (leaving the chain when it may), and at WM_NCDESTROY the
// procedure leaves the window's chain for good.
LRESULT pass_through_message(HWND window, WNDPROC procedure, UINT message, WPARAM wparam, LPARAM lparam);

// Hands the message on to `next`, or to the default procedure when there is none.
inline LRESULT call_next(WNDPROC next, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (next != nullptr) return CallWindowProcW(next, window, message, wparam, lparam);
  return DefWindowProcW(window, message, wparam, lparam);
}

// The window is gone without WM_NCDESTROY reaching the library's procedures (the system
// destroys a thread's windows when it ends): its links and retired entries are dropped.
void forget_links_of_gone_window(HWND window);

// WM_NCDESTROY reached `procedure`: `next` is put back when `procedure` is the window's
// current one, a pass-through entry is dropped, and the procedure no longer counts as being in
// a chain. `next` may be null for a pass-through (its entry knows).
void unlink_at_destroy(HWND window, WNDPROC procedure, WNDPROC next);

}  // namespace zel
