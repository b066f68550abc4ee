/*
 * Makes windows of one class that count what reaches their procedure, threads that own such
 * windows, and a thread that posts to one of them at a steady rate. The `Seen` passed to
 * `CreateWindowExW` is stored in the window's user data at `WM_NCCREATE` and read back on every
 * later message. `WindowThread` posts its work as thread messages that carry pointers to the
 * caller's own objects, then waits on an event, so those objects outlive their use.
 * `PostedStream::finish` joins the poster before posting the marker, which puts the marker behind
 * every message of the stream.
 */
#include "host_usage_windows.h"

#include <vector>

namespace usage_test {

namespace {

constexpr wchar_t class_name[] = L"ZelHostUsageWindow";

void ensure_class() {
  // The static's initializer runs once, on the first call to either create function; the result of
  // registration is not checked.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = own_procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = class_name;
    return RegisterClassW(&wc) != 0;
  }();
  (void)registered;
}

// Runs a function object on the window thread: wParam points at it.
constexpr UINT run_message = WM_APP + 40;
// Holds the window thread: wParam is the event set once inside, lParam the one that releases it.
constexpr UINT hold_message = WM_APP + 41;

// A modal loop in miniature: the thread's window messages are handled until `release` is set.
// Messages to the thread itself (WindowThread's work) wait for the thread's own loop.
void stay_inside(HANDLE inside, HANDLE release) {
  // Set before the loop, so whoever waits on `inside` knows the procedure is now nested here.
  SetEvent(inside);
  std::vector<MSG> for_the_thread;
  // `WAIT_OBJECT_0` (release set) ends the loop; `WAIT_OBJECT_0 + 1` means input arrived and the
  // queue is drained.
  while (MsgWaitForMultipleObjects(1, &release, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A thread message has no window to dispatch to, and `run_message` and `hold_message` are
      // only understood by `WindowThread`'s loop, so they are kept aside.
      if (msg.hwnd == nullptr) {
        for_the_thread.push_back(msg);
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Reposted in their original order, so the thread's own loop finds them once the probe has
  // returned.
  for (const MSG& msg : for_the_thread) PostThreadMessageW(GetCurrentThreadId(), msg.message, msg.wParam, msg.lParam);
}

}  // namespace

LRESULT CALLBACK own_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages sent before `WM_NCCREATE` find no `Seen` yet and go straight to `DefWindowProcW`
  // uncounted.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* seen = reinterpret_cast<Seen*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (seen != nullptr) {
    switch (message) {
      case stream_message:
        seen->stream.fetch_add(1);
        return 0;
      case marker_message:
        SetEvent(seen->marker);
        return 0;
      case probe_message:
        seen->probe.fetch_add(1);
        // The probe only nests a loop when the test has given it a release event.
        if (seen->release != nullptr) stay_inside(seen->inside, seen->release);
        return 0;
      case sync_message:
        seen->sync.fetch_add(1);
        return 0;
      case WM_ERASEBKGND:
        seen->erase.fetch_add(1);
        // Counted, then passed on, so the background is still erased with the class's white brush.
        break;
      default:
        break;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

HWND create_top_level(Seen* seen, int x, int y, int width, int height) {
  ensure_class();
  HWND hwnd = CreateWindowExW(0, class_name, L"usage host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, x, y,
                              width, height, nullptr, nullptr, GetModuleHandleW(nullptr), seen);
  return hwnd;
}

HWND create_child_window(HWND parent, Seen* seen, int x, int y, int width, int height) {
  ensure_class();
  return CreateWindowExW(0, class_name, L"usage browser", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width,
                         height, parent, nullptr, GetModuleHandleW(nullptr), seen);
}

HWND create_on_ending_thread(HWND parent, Seen* seen, int x, int y, int width, int height,
                             const std::function<void(HWND)>& before_end) {
  struct Work {
    HWND parent;
    Seen* seen;
    RECT at;
    const std::function<void(HWND)>* before_end;
    HWND made;
  } work{parent, seen, {x, y, width, height}, &before_end, nullptr};
  // `work` lives on this stack, and the loop below does not return until the thread has ended.
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID context) -> DWORD {
        auto* w = static_cast<Work*>(context);
        // `at` carries width and height in `right` and `bottom`, not edges.
        w->made = create_child_window(w->parent, w->seen, w->at.left, w->at.top, w->at.right, w->at.bottom);
        if (*w->before_end) (*w->before_end)(w->made);
        return 0;
      },
      &work, 0, nullptr);
  // The new window's parent belongs to this thread, which must answer what is sent to it.
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) pump_messages();
  CloseHandle(thread);
  // The thread has ended, and its window with it, so this handle no longer names a window.
  return work.made;
}

WNDPROC window_procedure(HWND window) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)); }

WNDPROC swap_procedure(HWND window, WNDPROC procedure) {
  return reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

void pump_messages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

WindowThread::WindowThread(std::function<void()> make) : ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  thread_ = std::thread([this, make] {
    id_ = GetCurrentThreadId();
    MSG msg;
    // Creates the queue before `ready_` is set, so later posts from `run`, `hold` and the
    // destructor have somewhere to go.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here on
    make();
    SetEvent(ready_);
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      // `wParam` points at `run`'s parameter, which stays alive because `run` is blocked on the
      // event in `lParam`.
      if (msg.hwnd == nullptr && msg.message == run_message) {
        (*reinterpret_cast<std::function<void()>*>(msg.wParam))();
        SetEvent(reinterpret_cast<HANDLE>(msg.lParam));
        continue;
      }
      if (msg.hwnd == nullptr && msg.message == hold_message) {
        SetEvent(reinterpret_cast<HANDLE>(msg.wParam));
        // Blocks without peeking, so nothing on this thread is handled until `release` is set.
        WaitForSingleObject(reinterpret_cast<HANDLE>(msg.lParam), INFINITE);
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  });
  // Waiting here makes `id_` valid and the queue present before any member posts to it.
  WaitForSingleObject(ready_, INFINITE);
}

WindowThread::~WindowThread() {
  // `WM_QUIT` makes `GetMessageW` return 0, which ends the loop.
  PostThreadMessageW(id_, WM_QUIT, 0, 0);
  thread_.join();
  CloseHandle(ready_);
}

void WindowThread::run(std::function<void()> work) {
  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  PostThreadMessageW(id_, run_message, reinterpret_cast<WPARAM>(&work), reinterpret_cast<LPARAM>(done));
  WaitForSingleObject(done, INFINITE);
  CloseHandle(done);
}

void WindowThread::hold(HANDLE release) {
  HANDLE inside = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  PostThreadMessageW(id_, hold_message, reinterpret_cast<WPARAM>(inside), reinterpret_cast<LPARAM>(release));
  WaitForSingleObject(inside, INFINITE);
  CloseHandle(inside);
}

PostedStream::PostedStream(HWND target, Seen& seen) : target_(target), seen_(seen) {
  poster_ = std::thread([this] {
    constexpr int ahead = 32;
    constexpr int most_behind = 2048;  // far below the queue's limit of posted messages
    while (!stop_.load()) {
      // Lead is posted minus handled; for example, 40 posted and 10 handled gives a lead of 30, so
      // the poster does not sleep.
      const int lead = posted_.load() - seen_.stream.load();
      // Lost messages are never counted as handled: past the lead the stream slows down to one
      // message a millisecond instead of stopping.
      if (lead >= ahead) Sleep(1);
      // A failed post is not counted, so `posted_` counts only messages actually queued.
      if (lead < most_behind && PostMessageW(target_, stream_message, 0, 0)) posted_.fetch_add(1);
    }
  });
}

bool PostedStream::finish() {
  // Repeat calls return true without waiting again, which is also what keeps the destructor from
  // finishing twice.
  if (finished_) return true;
  finished_ = true;
  stop_ = true;
  poster_.join();
  // Posted messages are retrieved in order, so handling the marker means every earlier stream
  // message has been handled.
  PostMessageW(target_, marker_message, 0, 0);
  return WaitForSingleObject(seen_.marker, 60000) == WAIT_OBJECT_0;
}

PostedStream::~PostedStream() {
  if (!finished_) finish();
}

}  // namespace usage_test
