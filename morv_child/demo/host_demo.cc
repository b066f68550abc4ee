// Plays the host's browser process for morv_child.exe under Wine: writes the launch file
// named with its own process id, starts the child as CEF would (with and without a
// process type) and prints what the child registered and its exit codes.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::wstring TempDirectory() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, buffer);
  return std::wstring(buffer, n);
}

std::wstring ExeDirectory() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, n);
  return dir.substr(0, dir.find_last_of(L'\\') + 1);
}

std::string Narrow(const std::wstring& wide) {
  std::string out;
  for (wchar_t c : wide) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

DWORD RunChild(const std::wstring& arguments) {
  std::wstring command_line = L"\"" + ExeDirectory() + L"morv_child.exe\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return GetLastError();
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

}  // namespace

int main() {
  const std::wstring temp = TempDirectory();
  // GetTempPathW ends with a backslash, and the child appends one more.
  const std::wstring launch_file =
      temp + L"\\morv-p" + std::to_wstring(GetCurrentProcessId()) + L"_scheme.tmp";
  const std::wstring scheme_log = temp + L"morv_demo_schemes.log";
  const std::string records = "zel-app,5\r\nzel-res,67";
  std::ofstream(launch_file.c_str(), std::ios::binary) << records;
  DeleteFileW(scheme_log.c_str());
  // The CEF runtime reports each AddCustomScheme call to this file.
  SetEnvironmentVariableW(L"CEF_STANDIN_SCHEME_LOG", scheme_log.c_str());

  std::printf("host: wrote %s with \"zel-app,5\\r\\nzel-res,67\"\n", Narrow(launch_file).c_str());
  const DWORD renderer_exit = RunChild(L"--type=renderer");
  std::printf("host: morv_child.exe --type=renderer exited with %lu\n", renderer_exit);
  std::ifstream log(scheme_log.c_str(), std::ios::binary);
  std::stringstream logged;
  logged << log.rdbuf();
  std::printf("host: the child registered (length:name options):\n%s", logged.str().c_str());
  std::printf("      (the line break before zel-res is the first byte of its name)\n");
  const DWORD plain_exit = RunChild(L"");
  std::printf("host: morv_child.exe without --type= exited with %ld\n", static_cast<long>(plain_exit));

  log.close();
  DeleteFileW(scheme_log.c_str());
  DeleteFileW(launch_file.c_str());
  return 0;
}
