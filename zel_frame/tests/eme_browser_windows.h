// Real windows for the browser-window tests under Wine: a top-level host and child windows
// standing in for the browser's windows, whose own procedure records what reaches it.
#pragma once

#include <windows.h>

#include <vector>

namespace eme_test {

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  UINT pos_flags;  // for WM_WINDOWPOSCHANGING/CHANGED: the flags and height the browser saw
  int pos_height;
};

// Messages that reached a stand-in browser window's own procedure, in order.
std::vector<Seen>& seen();
int seen_count(HWND hwnd, UINT message);

// Messages that reached the host's own procedure (posted keys among them).
std::vector<Seen>& host_seen();
int host_seen_count(HWND hwnd, UINT message);

// The stand-in browser's own colours: its class background and what its WM_PAINT draws.
constexpr COLORREF browser_background = RGB(0, 0, 255);
constexpr COLORREF browser_paint = RGB(0, 255, 0);
constexpr COLORREF host_background = RGB(255, 255, 255);

// Runs inside a stand-in browser's own procedure for every message, before it is recorded;
// tests use it to re-enter the library from a browser's answer.
using BrowserReaction = void (*)(HWND hwnd, UINT message);
void set_browser_reaction(BrowserReaction reaction);

// A visible top-level host window.
HWND create_host(int x = 50, int y = 50, int width = 800, int height = 600);
// A child window of `parent`, visible unless `visible` is false.
HWND create_browser(HWND parent, int x, int y, int width, int height, bool visible = true);

// A stand-in browser window without a parent: its own top-level window.
HWND create_top_level_browser(int x, int y, int width, int height);

void pump_messages();
// Dispatches at most `limit` queued messages; returns how many it dispatched.
int pump_at_most(int limit);
// Repaints the window and its descendants now.
void repaint(HWND hwnd);
// The colour on screen at a point of the window's client area.
COLORREF pixel(HWND hwnd, int x, int y);
RECT rect_in_parent(HWND hwnd);

}  // namespace eme_test
