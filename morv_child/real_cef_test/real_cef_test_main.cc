// real_cef_test: morv_child.exe proven on CEF itself. This program is a host's browser
// process: it writes the launch file of a custom scheme, starts CEF 143 with morv_child.exe
// beside it as the subprocess executable, and plays the conversation of conversation.cc with
// pages served from that scheme and from an https site of its own. One line per step; exit
// code 0 only when every step was seen, within a bounded time.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "include/cef_app.h"
#include "morv_child/real_cef_test/run_watchdog.h"
#include "morv_child/real_cef_test/step_book.h"
#include "morv_child/real_cef_test/test_app.h"
#include "morv_child/real_cef_test/test_client.h"
#include "morv_child/real_cef_test/test_pages.h"
#include "morv_child/real_cef_test/test_plan.h"

namespace real_cef_test {
namespace {

// The run ends itself after this, once CEF has started it; the watchdog ends the process,
// with the summary, if the run never starts or even its end hangs.
constexpr int kRunLimitMs = 240000;
constexpr auto kWatchdogLimit = std::chrono::seconds(300);

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), bytes,
                      nullptr, nullptr);
  return utf8;
}

std::wstring ExecutableDirectory() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring full(path, length);
  return full.substr(0, full.find_last_of(L'\\') + 1);
}

std::wstring TempDirectory() {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  return std::wstring(path, length);  // ends with a backslash
}

// morv_child reads "<temporary directory>\morv-p<its parent's id>_scheme.tmp": this process
// is that parent. No separator and no line break after the record.
bool WriteLaunchFile(const std::wstring& path, const std::string& records) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, records.data(), static_cast<DWORD>(records.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == records.size();
}

int Run() {
  SetConsoleOutputCP(CP_UTF8);
  StepBook steps(std::cout);

  // Should CEF or a browser hang beyond every limit of its own, the process still ends, and
  // says first what was seen. Declared after `steps`, so stopped before they go.
  const RunWatchdog watchdog(steps, kWatchdogLimit, [] {
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
  });

  const CefMainArgs main_args(GetModuleHandleW(nullptr));
  const std::wstring directory = ExecutableDirectory();
  const std::wstring subprocess = directory + L"morv_child.exe";
  if (GetFileAttributesW(subprocess.c_str()) == INVALID_FILE_ATTRIBUTES) {
    steps.Note("setup: no morv_child.exe beside this program: " + Utf8(subprocess));
    return 2;
  }
  const std::wstring temp = TempDirectory();
  const std::wstring pid = std::to_wstring(GetCurrentProcessId());
  const std::wstring launch_file = temp + L"morv-p" + pid + L"_scheme.tmp";
  const std::string records = std::string(kScheme) + "," + std::to_string(kSchemeOptions);
  if (!WriteLaunchFile(launch_file, records)) {
    steps.Note("setup: cannot write the launch file " + Utf8(launch_file));
    return 2;
  }
  steps.Note("setup: launch file " + Utf8(launch_file) + " holds \"" + records + "\"");
  steps.Note("setup: subprocess executable " + Utf8(subprocess));

  CefRefPtr<TestClient> client;
  CefRefPtr<TestApp> app(new TestApp([&steps, &client] {
    // Without this line in the log, the run never started: CEF did not come up.
    steps.Note("setup: CEF's context is initialised; the run starts");
    RegisterTestPages();
    client = new TestClient(steps);
    client->Start(kRunLimitMs);
  }));

  // Never a child here (the children are morv_child.exe), but CEF asks every entry to call it.
  const int child_exit = CefExecuteProcess(main_args, app, nullptr);
  if (child_exit >= 0) return child_exit;

  const std::wstring cache = temp + L"morv_real_cef_test_" + pid;
  const std::wstring log = directory + L"real_cef_test.log";
  CefSettings settings;
  settings.no_sandbox = true;
  settings.windowless_rendering_enabled = true;
  settings.multi_threaded_message_loop = false;
  settings.log_severity = LOGSEVERITY_WARNING;
  CefString(&settings.browser_subprocess_path) = subprocess;
  CefString(&settings.root_cache_path) = cache;
  CefString(&settings.log_file) = log;
  steps.Note("setup: CEF's log " + Utf8(log));
  if (!CefInitialize(main_args, settings, app, nullptr)) {
    steps.Note("setup: CefInitialize failed, exit code " + std::to_string(CefGetExitCode()));
    DeleteFileW(launch_file.c_str());
    return 2;
  }

  CefRunMessageLoop();
  if (client) client->Shutdown();
  client = nullptr;
  DeleteFileW(launch_file.c_str());
  // The summary goes out before CEF shuts down: a run that failed may have left browsers
  // open, and CefShutdown may not survive them.
  const bool all_passed = steps.AllPassed();
  steps.PrintSummary();
  CefShutdown();

  std::error_code ignored;
  std::filesystem::remove_all(cache, ignored);
  return all_passed ? 0 : 1;
}

}  // namespace
}  // namespace real_cef_test

int main() { return real_cef_test::Run(); }
