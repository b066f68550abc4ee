/*
 * Creates child windows that stand in for browsers, and counts how often each child's own
 * procedure received each message. The child class is registered on the first creation.
 * child_class_proc adds to a process-wide map that child_saw reads and clear_child_log empties.
 * rect_in_parent turns screen coordinates into parent-client coordinates so that placed_at can
 * compare them with the values given at creation.
 */
#include "eme_test_windows.h"

#include <map>
#include <utility>

namespace zel_test {

namespace {
constexpr wchar_t child_class_name[] = L"ZelEmeTestChild";

// A function-local static, so the map exists before any child procedure first runs.
std::map<std::pair<HWND, UINT>, int>& child_log() {
  static std::map<std::pair<HWND, UINT>, int> counts;
  return counts;
}

void ensure_child_class() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = child_class_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
  wc.lpszClassName = child_class_name;
  RegisterClassW(&wc);
  registered = true;
}
}  // namespace

LRESULT CALLBACK child_class_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Counts every message, including creation messages, before the default handling.
  child_log()[{hwnd, message}] += 1;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

int child_saw(HWND window, UINT message) {
  auto found = child_log().find({window, message});
  return found == child_log().end() ? 0 : found->second;
}

void clear_child_log() { child_log().clear(); }

HWND create_child(HWND parent, int x, int y, int width, int height) {
  ensure_child_class();
  return CreateWindowExW(0, child_class_name, L"browser", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height,
                         parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

ChildTree create_child_tree(HWND parent, int x, int y, int width, int height) {
  ChildTree tree{};
  tree.child = create_child(parent, x, y, width, height);
  // Each level sits at (0, 0) in its parent at full size, so all three windows cover the same
  // area.
  tree.inner = create_child(tree.child, 0, 0, width, height);
  tree.innermost = create_child(tree.inner, 0, 0, width, height);
  return tree;
}

RECT rect_in_parent(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // The RECT is read as two POINTs, top-left and bottom-right, and both are mapped from the screen
  // into the parent's client area.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool placed_at(HWND window, int x, int y, int width, int height) {
  const RECT r = rect_in_parent(window);
  return r.left == x && r.top == y && r.right - r.left == width && r.bottom - r.top == height;
}

WNDPROC subclass(HWND window, WNDPROC procedure) {
  return reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

}  // namespace zel_test
