// The library loaded and unloaded at run time, as a Java host does through an arena: while any
// window runs one of the library's procedures, the host's FreeLibrary must not unmap it, and
// once no window does, the library gives its own reference back. This program does not link
// zel_frame.dll: it loads it with LoadLibrary and finds the exports by name.
#include <gtest/gtest.h>

#include "host_usage_windows.h"

namespace {

using namespace usage_test;

struct Exports {
  int32_t (*install)(void*, void*, int32_t);
  int32_t (*uninstall)(void*);
  void (*cleanup)();
  int32_t (*eme_install)(void*, int32_t);
  int32_t (*eme_uninstall)(void*);
  int32_t (*add_child)(void*, void*, int32_t, int32_t, int32_t, int32_t);
  int32_t (*remove_child)(void*, void*);
};

template <typename Fn>
void find(HMODULE module, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  ASSERT_NE(reinterpret_cast<void*>(fn), nullptr) << name;
}

HMODULE load(Exports& e) {
  HMODULE module = LoadLibraryW(L"zel_frame.dll");
  EXPECT_NE(module, nullptr);
  if (module == nullptr) return nullptr;
  find(module, "zel_install", e.install);
  find(module, "zel_uninstall", e.uninstall);
  find(module, "zel_cleanup", e.cleanup);
  find(module, "zel_eme_install", e.eme_install);
  find(module, "zel_eme_uninstall", e.eme_uninstall);
  find(module, "zel_eme_add_child", e.add_child);
  find(module, "zel_eme_remove_child", e.remove_child);
  return module;
}

bool library_loaded() { return GetModuleHandleW(L"zel_frame.dll") != nullptr; }

struct HookCase {
  const char* why;
  bool target_is_child;
  void (*hook)(const Exports& e, HWND host, HWND child);
};

TEST(Unloading, AWindowThatRunsTheLibrarysProcedureKeepsItLoaded) {
  const HookCase cases[] = {
      {"registered browser window", true,
       [](const Exports& e, HWND h, HWND c) {
         e.eme_install(h, 4);
         e.add_child(h, c, 0, 0, 50, 50);
       }},
      {"installed host", false, [](const Exports& e, HWND h, HWND) { e.eme_install(h, 4); }},
      {"framed window", false, [](const Exports& e, HWND h, HWND) { e.install(h, nullptr, 0); }},
  };
  ASSERT_FALSE(library_loaded());
  for (const HookCase& c : cases) {
    Seen host_seen;
    Seen child_seen;
    HWND host = create_top_level(&host_seen);
    HWND child = create_child_window(host, &child_seen, 0, 0, 50, 50);
    Exports e{};
    HMODULE module = load(e);
    ASSERT_NE(module, nullptr);
    c.hook(e, host, child);
    ASSERT_NE(window_procedure(c.target_is_child ? child : host), &own_procedure) << c.why;

    FreeLibrary(module);  // the host's arena closes
    EXPECT_TRUE(library_loaded()) << c.why << ": unloaded while a window runs its procedure";
    const HWND target = c.target_is_child ? child : host;
    SendMessageW(target, probe_message, 0, 0);
    PostMessageW(target, probe_message, 0, 0);
    pump_messages();
    EXPECT_EQ((c.target_is_child ? child_seen : host_seen).probe.load(), 2) << c.why;

    // The window goes; the library's procedure sees it go and no longer needs the module. It
    // gives its reference back at the next export the host calls.
    DestroyWindow(host);
    pump_messages();
    module = load(e);
    ASSERT_NE(module, nullptr);
    e.cleanup();
    FreeLibrary(module);
    EXPECT_FALSE(library_loaded()) << c.why << ": the library kept its reference";
  }
}

TEST(Unloading, TheReferenceGoesWithTheLastWindowLetGo) {
  Seen seen;
  HWND host = create_top_level(&seen);
  HWND child = create_child_window(host, &seen, 0, 0, 50, 50);
  Exports e{};
  HMODULE module = load(e);
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(e.eme_install(host, 4), 0);
  ASSERT_EQ(e.add_child(host, child, 0, 0, 50, 50), 0);
  ASSERT_EQ(e.install(host, nullptr, 0), 0);
  ASSERT_EQ(e.uninstall(host), 0);
  ASSERT_EQ(e.remove_child(host, child), 0);
  ASSERT_EQ(e.eme_uninstall(host), 0);
  FreeLibrary(module);
  EXPECT_FALSE(library_loaded());
  SendMessageW(host, probe_message, 0, 0);
  EXPECT_EQ(seen.probe.load(), 1);
  DestroyWindow(host);
}

}  // namespace
