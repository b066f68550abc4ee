// Real windows for the embedded-window tests: a top-level host (test_window's) and child
// windows standing in for browser windows, each with a nested descendant, plus helpers that
// read back where the library put them.
#pragma once

#include <windows.h>

#include <vector>

#include "eme_data.h"
#include "test_window.h"

namespace zel_test {

// A browser stand-in: a visible child of `parent` at (x, y, w, h) in its client coordinates.
HWND create_child(HWND parent, int x, int y, int width, int height);

// A browser stand-in with a descendant inside it, and one inside that (two levels).
struct ChildTree {
  HWND child;
  HWND inner;
  HWND innermost;
};
ChildTree create_child_tree(HWND parent, int x, int y, int width, int height);

// The child windows' own procedure; it records the messages of every child window.
LRESULT CALLBACK child_class_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// How many times `window` saw `message` in its own procedure since the last clear_child_log().
int child_saw(HWND window, UINT message);
void clear_child_log();

// The window's rectangle in its parent's client coordinates.
RECT rect_in_parent(HWND window);
bool placed_at(HWND window, int x, int y, int width, int height);

inline zel::EmeData* eme_record(HWND host) { return static_cast<zel::EmeData*>(GetPropW(host, L"ZelEmeData")); }
inline WNDPROC window_procedure(HWND window) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)); }

// Puts `procedure` in front of the window's current procedure; returns the replaced one.
WNDPROC subclass(HWND window, WNDPROC procedure);

}  // namespace zel_test
