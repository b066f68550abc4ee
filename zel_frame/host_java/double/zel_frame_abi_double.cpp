// A double of zel_frame's ABI, not of its behaviour: a Linux shared library that exports every
// function of zel_frame.h with the header's own C types (the header is included, so a
// definition whose types differ does not compile), records each call as a line of text,
// answers what the test configured (0 otherwise), and calls the callbacks it was given when the
// test asks it to. It has no windows and decides nothing; the Java library's tests use it to see
// what crosses the boundary and what comes back.
//
// Control exports for the tests (prefix zel_double_):
//   zel_double_reset()                           forget calls, results and callbacks
//   zel_double_take_log(out, capacity)           the calls so far, one a line; the length
//                                                needed is returned, and the log is taken only
//                                                when it fits
//   zel_double_set_result(export, result)        what that export answers from now on
//   zel_double_raise_during_install(code)        the next zel_install raises this event
//                                                through its callback before returning
//   zel_double_raise_event(hwnd, code, w, l)     calls the event callback zel_install got for
//                                                the window (also after zel_uninstall: the late
//                                                call a window thread may still make)
//   zel_double_caption_test(hwnd, x, y, stale)   calls the caption test of the window's last
//                                                layout (stale: the last non-null one ever given)
//   zel_double_report_resized(hwnd, stale)       calls the registered WasResizedCallback
//                                                (stale: the last non-null one ever registered)
//   zel_double_report_resized_on_thread(hwnd)    the same from a native thread of its own
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "zel_frame.h"

namespace {

constexpr int32_t kNoCallback = INT32_MIN;

struct DoubleState {
  std::mutex lock;
  std::string log;
  std::map<std::string, int32_t> results;
  int32_t install_event = 0;
  std::map<void*, FrameEventCallback> event_callbacks;
  std::map<void*, CaptionTestCallback> caption_tests;
  std::map<void*, CaptionTestCallback> last_caption_tests;
  WasResizedCallback resized = nullptr;
  WasResizedCallback last_resized = nullptr;
};

DoubleState& state() {
  static DoubleState instance;
  return instance;
}

std::string pointer(const void* value) {
  if (value == nullptr) return "null";
  char text[32];
  std::snprintf(text, sizeof(text), "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(value));
  return text;
}

std::string callback(bool present) { return present ? "callback" : "null"; }

std::string number(int32_t value) { return std::to_string(value); }

std::string rect(const TitleBarRect& r) {
  return number(r.left) + " " + number(r.top) + " " + number(r.right) + " " + number(r.bottom);
}

std::string layout_text(const TitleBarLayout* layout) {
  if (layout == nullptr) return "null";
  return "{" + number(layout->caption_height) + " | " + rect(layout->sysmenu_rect) + " | " +
         rect(layout->minimize_rect) + " | " + rect(layout->maximize_rect) + " | " + rect(layout->close_rect) +
         " | padding " + number(layout->padding) + " | " + callback(layout->caption_test != nullptr) + "}";
}

std::string handle_list(void* const* list, int32_t count) {
  if (list == nullptr) return "null";
  std::string text = "[";
  for (int32_t i = 0; i < count; ++i) text += (i == 0 ? "" : " ") + pointer(list[i]);
  return text + "]";
}

// Records the call and answers the configured result.
int32_t record(const char* name, const std::string& arguments) {
  DoubleState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.log += std::string(name) + "(" + arguments + ")\n";
  const auto found = s.results.find(name);
  return found == s.results.end() ? 0 : found->second;
}

}  // namespace

extern "C" {

// ---- The exports of zel_frame.h --------------------------------------------------------------

void zel_init(void) { record("zel_init", ""); }

void zel_cleanup(void) { record("zel_cleanup", ""); }

int32_t zel_install(void* hwnd, FrameEventCallback event_callback, int32_t round_corners) {
  const int32_t result =
      record("zel_install", pointer(hwnd) + ", " + callback(event_callback != nullptr) + ", " + number(round_corners));
  int32_t raise = 0;
  {
    DoubleState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (event_callback != nullptr) s.event_callbacks[hwnd] = event_callback;
    raise = s.install_event;
    s.install_event = 0;
  }
  if (raise != 0 && event_callback != nullptr) event_callback(hwnd, raise, 0, 0);
  return result;
}

int32_t zel_uninstall(void* hwnd) { return record("zel_uninstall", pointer(hwnd)); }

void zel_set_title_bar(void* hwnd, const TitleBarLayout* layout) {
  record("zel_set_title_bar", pointer(hwnd) + ", " + layout_text(layout));
  if (layout == nullptr) return;
  DoubleState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.caption_tests[hwnd] = layout->caption_test;
  if (layout->caption_test != nullptr) s.last_caption_tests[hwnd] = layout->caption_test;
}

void zel_set_background(void* hwnd, int32_t color) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08" PRIx32, static_cast<uint32_t>(color));
  record("zel_set_background", pointer(hwnd) + ", " + text);
}

int32_t zel_update_frame(void* hwnd) { return record("zel_update_frame", pointer(hwnd)); }

int32_t zel_get_install_count(void) { return record("zel_get_install_count", ""); }

int32_t zel_eme_install(void* host, int32_t capacity) {
  return record("zel_eme_install", pointer(host) + ", " + number(capacity));
}

int32_t zel_eme_uninstall(void* host) { return record("zel_eme_uninstall", pointer(host)); }

int32_t zel_eme_add_child(void* host, void* child, int32_t x, int32_t y, int32_t width, int32_t height) {
  return record("zel_eme_add_child", pointer(host) + ", " + pointer(child) + ", " + number(x) + ", " + number(y) +
                                         ", " + number(width) + ", " + number(height));
}

int32_t zel_eme_remove_child(void* host, void* child) {
  return record("zel_eme_remove_child", pointer(host) + ", " + pointer(child));
}

int32_t zel_eme_get_child_count(void* host) { return record("zel_eme_get_child_count", pointer(host)); }

void zel_eme_set_bounds(void* host, void* child, int32_t x, int32_t y, int32_t width, int32_t height) {
  record("zel_eme_set_bounds", pointer(host) + ", " + pointer(child) + ", " + number(x) + ", " + number(y) + ", " +
                                   number(width) + ", " + number(height));
}

int32_t zel_eme_sync(void* host) { return record("zel_eme_sync", pointer(host)); }

int32_t zel_eme_sync_to(void* host) { return record("zel_eme_sync_to", pointer(host)); }

void zel_eme_request_sync(void* host) { record("zel_eme_request_sync", pointer(host)); }

void zel_eme_show_child(void* child) { record("zel_eme_show_child", pointer(child)); }

void zel_eme_hide_child(void* child) { record("zel_eme_hide_child", pointer(child)); }

int32_t zel_eme_swap_children(void* host, void* const* hide, int32_t hide_count, void* const* show,
                              int32_t show_count) {
  return record("zel_eme_swap_children", pointer(host) + ", " + handle_list(hide, hide_count) + ", " +
                                             number(hide_count) + ", " + handle_list(show, show_count) + ", " +
                                             number(show_count));
}

void zel_eme_cloak_child(void* window) { record("zel_eme_cloak_child", pointer(window)); }

void zel_eme_uncloak_child(void* window) { record("zel_eme_uncloak_child", pointer(window)); }

void zel_eme_darken_browser(void* window, int32_t red, int32_t green, int32_t blue) {
  record("zel_eme_darken_browser", pointer(window) + ", " + number(red) + ", " + number(green) + ", " + number(blue));
}

void zel_eme_set_fill_color(int32_t red, int32_t green, int32_t blue) {
  record("zel_eme_set_fill_color", number(red) + ", " + number(green) + ", " + number(blue));
}

int32_t zel_eme_get_fill_color(void) { return record("zel_eme_get_fill_color", ""); }

void zel_eme_suppress_parent_erase(void* window) { record("zel_eme_suppress_parent_erase", pointer(window)); }

void zel_eme_set_drag_mode(void* host, int32_t enabled) {
  record("zel_eme_set_drag_mode", pointer(host) + ", " + number(enabled));
}

int32_t zel_eme_set_swing_text_focused(int32_t focused) {
  return record("zel_eme_set_swing_text_focused", number(focused));
}

void zel_eme_set_was_resized_callback(WasResizedCallback callback_pointer) {
  record("zel_eme_set_was_resized_callback", callback(callback_pointer != nullptr));
  DoubleState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.resized = callback_pointer;
  if (callback_pointer != nullptr) s.last_resized = callback_pointer;
}

void zel_eme_force_was_resized(void* child) { record("zel_eme_force_was_resized", pointer(child)); }

// ---- Control exports for the tests ----------------------------------------------------------

void zel_double_reset(void) {
  DoubleState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.log.clear();
  s.results.clear();
  s.install_event = 0;
  s.event_callbacks.clear();
  s.caption_tests.clear();
  s.last_caption_tests.clear();
  s.resized = nullptr;
  s.last_resized = nullptr;
}

size_t zel_double_take_log(char* out, size_t capacity) {
  DoubleState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  const size_t length = s.log.size();
  if (out != nullptr && capacity > length) {
    std::memcpy(out, s.log.c_str(), length + 1);
    s.log.clear();
  }
  return length;
}

void zel_double_set_result(const char* export_name, int32_t result) {
  DoubleState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.results[export_name] = result;
}

void zel_double_raise_during_install(int32_t code) {
  DoubleState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.install_event = code;
}

int32_t zel_double_raise_event(void* hwnd, int32_t code, uint64_t wparam, int64_t lparam) {
  FrameEventCallback target = nullptr;
  {
    DoubleState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const auto found = s.event_callbacks.find(hwnd);
    if (found != s.event_callbacks.end()) target = found->second;
  }
  if (target == nullptr) return 0;
  target(hwnd, code, wparam, lparam);
  return 1;
}

int32_t zel_double_caption_test(void* hwnd, int32_t x, int32_t y, int32_t stale) {
  CaptionTestCallback target = nullptr;
  {
    DoubleState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const auto& tests = stale != 0 ? s.last_caption_tests : s.caption_tests;
    const auto found = tests.find(hwnd);
    if (found != tests.end()) target = found->second;
  }
  return target == nullptr ? kNoCallback : target(hwnd, x, y);
}

int32_t zel_double_report_resized(void* hwnd, int32_t stale) {
  WasResizedCallback target = nullptr;
  {
    DoubleState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    target = stale != 0 ? s.last_resized : s.resized;
  }
  if (target == nullptr) return 0;
  target(hwnd);
  return 1;
}

int32_t zel_double_report_resized_on_thread(void* hwnd) {
  int32_t called = 0;
  std::thread reporter([hwnd, &called] { called = zel_double_report_resized(hwnd, 0); });
  reporter.join();
  return called;
}

}  // extern "C"
