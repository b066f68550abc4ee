// What a browser window does with activation, focus and keyboard messages while one of the
// host's own text components has the keyboard focus.
#pragma once

#include <cstdint>

namespace zel {

namespace input_message {
constexpr uint32_t activate = 0x0006;
constexpr uint32_t set_focus = 0x0007;
constexpr uint32_t mouse_activate = 0x0021;
constexpr uint32_t key_down = 0x0100;
constexpr uint32_t key_up = 0x0101;
constexpr uint32_t character = 0x0102;
constexpr uint32_t dead_character = 0x0103;
constexpr uint32_t sys_key_down = 0x0104;
constexpr uint32_t sys_key_up = 0x0105;
constexpr uint32_t sys_character = 0x0106;
constexpr uint32_t sys_dead_character = 0x0107;
}  // namespace input_message

// MA_NOACTIVATE: the click still reaches the browser, the activation does not.
constexpr int32_t mouse_no_activate = 3;

enum class InputAction {
  pass_on,          // the browser's own procedure gets the message
  refuse,           // answered 0, the browser never sees it
  refuse_and_hand_focus,  // answered 0; a window named in lParam gets the focus instead
  no_activate,      // answered MA_NOACTIVATE
  forward_to_root,  // posted unchanged to the top-level window, answered 0
  swallow,          // answered 0: the character belongs to the host's text component
};

// Key messages that go to the top-level window instead of the browser.
bool is_forwarded_key(uint32_t message);

// `root_differs`: the window has a top-level ancestor other than itself. Only read for
// forwarded keys; a window that is its own top-level ancestor would post to itself forever.
InputAction route_input(uint32_t message, uint64_t wparam, bool text_focused, bool root_differs);

}  // namespace zel
