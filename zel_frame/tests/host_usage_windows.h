// Real windows for the tests that use the library the way a Java host does: windows owned by
// a thread of their own that pumps messages while the test's thread calls the exports, and a
// record per window of what reached the window's own procedure, safe to read from any thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>

namespace usage_test {

// Messages the tests send or post to see whether they reach the window's own procedure.
constexpr UINT stream_message = WM_APP + 1;  // one of a steady posted stream
constexpr UINT marker_message = WM_APP + 2;  // posted after the stream: everything before it was handled
constexpr UINT probe_message = WM_APP + 3;   // sent once to look
constexpr UINT sync_message = WM_APP + 77;   // the library's private posted sync

// What reached one window's own procedure (its class procedure).
struct Seen {
  std::atomic<int> stream{0};
  std::atomic<int> probe{0};
  std::atomic<int> sync{0};
  std::atomic<int> erase{0};
  HANDLE marker = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // When set, a probe stays inside the window's procedure, handling the thread's messages as a
  // modal loop does, until `release` is set; `inside` is set once it is there.
  HANDLE inside = nullptr;
  HANDLE release = nullptr;
  ~Seen() { CloseHandle(marker); }
};

// The class procedure of every window made here: counts into the window's Seen.
LRESULT CALLBACK own_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// A visible top-level window and a visible child of `parent`, each counting into `seen`.
HWND create_top_level(Seen* seen, int x = 40, int y = 40, int width = 600, int height = 400);
HWND create_child_window(HWND parent, Seen* seen, int x, int y, int width, int height);

// A browser window made by a thread that then ends, as a browser's thread does: the system
// destroys the window with the thread, without a message to any of its procedures. `before_end`
// runs on that thread with the window before it ends. The caller's thread handles its messages
// meanwhile. Returns the window's (now dead) handle.
HWND create_on_ending_thread(HWND parent, Seen* seen, int x, int y, int width, int height,
                             const std::function<void(HWND)>& before_end = nullptr);

WNDPROC window_procedure(HWND window);
WNDPROC swap_procedure(HWND window, WNDPROC procedure);

void pump_messages();

// Runs `make` on a new thread, which then dispatches messages until `stop`. The windows made by
// `make` belong to that thread, as CEF's and the toolkit's windows do to theirs.
class WindowThread {
 public:
  explicit WindowThread(std::function<void()> make);
  ~WindowThread();  // stops the thread; windows it still owns are destroyed with it
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  // Runs `work` on the window thread and waits for it.
  void run(std::function<void()> work);
  // Keeps the window thread busy, handling no message at all, until `release` is set; returns
  // once the thread is inside that wait.
  void hold(HANDLE release);

 private:
  std::thread thread_;
  DWORD id_ = 0;
  HANDLE ready_;
};

// Posts `stream_message` to a window in a steady stream, never more than a few dozen ahead of
// what the window has handled, until stopped; then posts `marker_message` and waits until the
// window has handled it, so every message of the stream has been dispatched one way or another.
class PostedStream {
 public:
  PostedStream(HWND target, Seen& seen);
  ~PostedStream();
  PostedStream(const PostedStream&) = delete;
  PostedStream& operator=(const PostedStream&) = delete;

  // Stops the stream; false when the marker was not handled within a minute.
  bool finish();
  int posted() const { return posted_.load(); }

 private:
  HWND target_;
  Seen& seen_;
  std::atomic<bool> stop_{false};
  std::atomic<int> posted_{0};
  std::thread poster_;
  bool finished_ = false;
};

}  // namespace usage_test
