/*
 * Runs a second thread that owns a shown window and asks for it to be the foreground window; the
 * thread is stopped on destruction. The constructor blocks until that thread reports its id, so
 * the destructor can post WM_QUIT to it.
 */
#include "foreground_elsewhere.h"

#include <future>

namespace zel_test {

namespace {

constexpr wchar_t kClassName[] = L"ZelTestForegroundElsewhere";

// Ends the holder thread's loop even when its window is destroyed some other way.
LRESULT CALLBACK holder_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

ForegroundElsewhere::ForegroundElsewhere() {
  std::promise<DWORD> started;
  std::future<DWORD> thread_id = started.get_future();
  thread_ = std::thread([&started] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = holder_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    RegisterClassW(&window_class);  // fails harmlessly when an earlier holder registered it
    HWND holder = CreateWindowExW(0, kClassName, L"foreground elsewhere", WS_OVERLAPPEDWINDOW,
                                  900, 700, 200, 150, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ShowWindow(holder, SW_SHOWNORMAL);
    SetForegroundWindow(holder);
    // Sent only after the window exists, so the thread has a message queue by the time the
    // destructor posts to it.
    started.set_value(GetCurrentThreadId());
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (IsWindow(holder)) DestroyWindow(holder);
  });
  thread_id_ = thread_id.get();
}

ForegroundElsewhere::~ForegroundElsewhere() {
  PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
  thread_.join();
}

bool ForegroundElsewhere::calling_thread_in_background() {
  const HWND foreground = GetForegroundWindow();
  return foreground == nullptr || GetWindowThreadProcessId(foreground, nullptr) != GetCurrentThreadId();
}

}  // namespace zel_test
