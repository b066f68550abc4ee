/*
 * Sorts activation, focus, character and key messages for a hooked browser window. Without text
 * focus everything passes on; with it, each message kind gets a fixed answer.
 */
#include "key_routing.h"

namespace zel {

bool is_forwarded_key(uint32_t message) {
  return message == input_message::key_down || message == input_message::key_up ||
         message == input_message::sys_key_down || message == input_message::sys_key_up;
}

InputAction route_input(uint32_t message, uint64_t wparam, bool text_focused, bool root_differs) {
  if (!text_focused) return InputAction::pass_on;
  switch (message) {
    // Only the low 16 bits of wparam are tested, and zero there passes on.
    case input_message::activate:
      // Only activation is refused; a deactivation must reach the browser.
      return (wparam & 0xFFFF) != 0 ? InputAction::refuse : InputAction::pass_on;
    case input_message::set_focus:
      return InputAction::refuse_and_hand_focus;
    case input_message::mouse_activate:
      return InputAction::no_activate;
    case input_message::character:
    case input_message::sys_character:
      return InputAction::swallow;
    default:
      break;
  }
  // Dead-character messages are neither swallowed nor forwarded, so they pass on.
  if (is_forwarded_key(message)) return root_differs ? InputAction::forward_to_root : InputAction::pass_on;
  return InputAction::pass_on;
}

}  // namespace zel
