// Browser windows while a text component of the host has the keyboard focus: they refuse
// activation and focus, and the keys that still reach them go on to the top-level window,
// whose own handling delivers them to the host's focused component.
#include "eme_routines.h"
#include "key_routing.h"

namespace zel {

namespace {

bool answers(InputAction action) { return action != InputAction::pass_on; }

LRESULT answer_of(InputAction action) { return action == InputAction::no_activate ? mouse_no_activate : 0; }

}  // namespace

bool refuse_activation(HWND /*window*/, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message != WM_ACTIVATE && message != WM_SETFOCUS && message != WM_MOUSEACTIVATE) return false;
  const InputAction action = route_input(message, wparam, eme_state.text_focused.load() == 1, false);
  if (!answers(action)) return false;
  // Callers that name a window in lParam get the focus handed to it. The system's own
  // WM_SETFOCUS leaves lParam 0, so this never fights the system's focus changes.
  if (action == InputAction::refuse_and_hand_focus && lparam != 0) SetFocus(reinterpret_cast<HWND>(lparam));
  *result = answer_of(action);
  return true;
}

bool forward_key(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  HWND root = nullptr;
  if (is_forwarded_key(message)) root = GetAncestor(window, GA_ROOT);
  const InputAction action =
      route_input(message, wparam, eme_state.text_focused.load() == 1, root != nullptr && root != window);
  if (action != InputAction::forward_to_root && action != InputAction::swallow) return false;
  // Posted, never sent: the top-level window may belong to another thread.
  if (action == InputAction::forward_to_root) PostMessageW(root, message, wparam, lparam);
  *result = 0;
  return true;
}

}  // namespace zel

extern "C" int32_t zel_eme_set_swing_text_focused(int32_t focused) {
  const int32_t value = focused != 0 ? 1 : 0;
  zel::eme_state.text_focused.store(value);
  return value;
}
