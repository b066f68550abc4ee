// The library loaded and unloaded at run time, as a Java host does through an arena. Once a
// window has run one of the library's procedures, the library stays mapped for the rest of the
// process: a window's thread may be inside one of its procedures (a paint, a modal size/move
// loop) while another thread removes the hook and unloads the library, and must return into
// mapped code. A host that hooks nothing unloads it for real. This program does not link
// zel_frame.dll: it loads it with LoadLibrary and finds the exports by name.
#include <gtest/gtest.h>

#include "host_usage_windows.h"

namespace {

using namespace usage_test;

struct Exports {
  int32_t (*install)(void*, void*, int32_t);
  int32_t (*uninstall)(void*);
  void (*cleanup)();
  int32_t (*install_count)();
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
  find(module, "zel_get_install_count", e.install_count);
  find(module, "zel_eme_install", e.eme_install);
  find(module, "zel_eme_uninstall", e.eme_uninstall);
  find(module, "zel_eme_add_child", e.add_child);
  find(module, "zel_eme_remove_child", e.remove_child);
  return module;
}

bool library_loaded() { return GetModuleHandleW(L"zel_frame.dll") != nullptr; }

TEST(Unloading, WithoutAHookedWindowTheLibraryUnloads) {
  ASSERT_FALSE(library_loaded());
  Seen seen;
  HWND host = create_top_level(&seen);
  Exports e{};
  HMODULE module = load(e);
  ASSERT_NE(module, nullptr);
  e.install_count();
  EXPECT_EQ(e.eme_install(nullptr, 4), -1);
  EXPECT_EQ(e.remove_child(host, host), -1);
  e.cleanup();
  FreeLibrary(module);
  EXPECT_FALSE(library_loaded());
  DestroyWindow(host);
}

// Which of the library's procedures the window thread is inside, and how the host lets go.
struct InsideCase {
  const char* name;
  bool target_is_child;
  void (*hook)(const Exports& e, HWND host, HWND child);
  void (*unhook)(const Exports& e, HWND host, HWND child);
};

const InsideCase inside_cases[] = {
    {"HostProcedure", false, [](const Exports& e, HWND h, HWND) { e.eme_install(h, 4); },
     [](const Exports& e, HWND h, HWND) { e.eme_uninstall(h); }},
    {"FrameProcedure", false, [](const Exports& e, HWND h, HWND) { e.install(h, nullptr, 0); },
     [](const Exports& e, HWND h, HWND) { e.uninstall(h); }},
    {"ChildProcedure", true,
     [](const Exports& e, HWND h, HWND c) {
       e.eme_install(h, 4);
       e.add_child(h, c, 0, 0, 50, 50);
     },
     [](const Exports& e, HWND h, HWND c) {
       e.remove_child(h, c);
       e.eme_uninstall(h);
     }},
};

// Test names and failure messages show the case by its name.
void PrintTo(const InsideCase& c, std::ostream* out) { *out << c.name; }

class InsideALibraryProcedure : public ::testing::TestWithParam<InsideCase> {};

// Each case runs in a process of its own (one test each), since the first hook of a process
// keeps the library loaded for the others.
TEST_P(InsideALibraryProcedure, UnloadingMeanwhileLeavesTheCodeMapped) {
  const InsideCase& c = GetParam();
  ASSERT_FALSE(library_loaded());
  Seen host_seen;
  Seen child_seen;
  HWND host = nullptr;
  HWND child = nullptr;
  WindowThread windows([&] {
    host = create_top_level(&host_seen);
    child = create_child_window(host, &child_seen, 0, 0, 50, 50);
  });
  Exports e{};
  HMODULE module = load(e);
  ASSERT_NE(module, nullptr);
  c.hook(e, host, child);
  const HWND target = c.target_is_child ? child : host;
  Seen& seen = c.target_is_child ? child_seen : host_seen;
  ASSERT_NE(window_procedure(target), &own_procedure) << "the library's procedure is not in front";

  // The window thread goes into the window's own procedure through the library's and stays.
  seen.inside = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  seen.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  PostMessageW(target, probe_message, 0, 0);
  ASSERT_EQ(WaitForSingleObject(seen.inside, 30000), WAIT_OBJECT_0);

  // The host lets the window go and closes its arena.
  c.unhook(e, host, child);
  EXPECT_EQ(window_procedure(target), &own_procedure);
  FreeLibrary(module);
  EXPECT_TRUE(library_loaded()) << "unmapped under a thread that is still inside it";

  // The window thread returns through the library's procedure.
  SetEvent(seen.release);
  windows.run([] {});
  EXPECT_EQ(seen.probe.load(), 1);
  PostMessageW(target, probe_message, 0, 0);
  windows.run([] {});
  EXPECT_EQ(seen.probe.load(), 2) << "the window works on without the library";

  windows.run([&] { DestroyWindow(host); });
  module = load(e);
  ASSERT_NE(module, nullptr);
  e.cleanup();
  FreeLibrary(module);
  EXPECT_TRUE(library_loaded()) << "once a window was hooked the library stays for the process";
  CloseHandle(seen.inside);
  CloseHandle(seen.release);
  seen.inside = nullptr;
  seen.release = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Procedures, InsideALibraryProcedure, ::testing::ValuesIn(inside_cases),
                         [](const ::testing::TestParamInfo<InsideCase>& instance) {
                           return std::string(instance.param.name);
                         });

}  // namespace
