// CefExecuteProcess: decides by the process type on the command line whether this is a
// child process; if so, lets the application register its schemes and ends the process's
// work (no Chromium runs here) with exit code 0.
#include <cstdio>
#include <string>
#include <vector>

#include "include/cef_app.h"
#include "runtime/process_state.h"
#include "runtime/process_type_switch.h"
#include "runtime/scheme_log.h"
#include "runtime/scheme_registrar.h"

#if defined(_WIN32)
#include <shellapi.h>
#endif

namespace {

constexpr int kNotAChildProcess = -1;

#if defined(_WIN32)
constexpr bool kWindowsSyntax = true;

std::vector<std::string> ProcessArguments(const CefMainArgs&) {
  // CEF reads the process's own command line on Windows, not the arguments.
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return args;
  for (int i = 0; i < count; ++i) args.push_back(CefString(argv[i]).ToString());
  LocalFree(argv);
  return args;
}

void ReportSchemes(const std::vector<cef_standin::SchemeRecord>& calls) {
  wchar_t path[32768];
  const DWORD length = GetEnvironmentVariableW(L"CEF_STANDIN_SCHEME_LOG", path, 32768);
  if (length == 0 || length >= 32768) return;
  FILE* file = _wfopen(path, L"ab");
  if (!file) return;
  for (const auto& call : calls) {
    const std::string record = cef_standin::FormatSchemeLogRecord(call.name, call.options);
    fwrite(record.data(), 1, record.size(), file);
  }
  fclose(file);
}
#else
constexpr bool kWindowsSyntax = false;

std::vector<std::string> ProcessArguments(const CefMainArgs& args) {
  std::vector<std::string> result;
  for (int i = 0; i < args.argc; ++i) result.push_back(args.argv[i] ? args.argv[i] : "");
  return result;
}

void ReportSchemes(const std::vector<cef_standin::SchemeRecord>& calls) {
  if (cef_standin::ProcessState* process = cef_standin::CurrentProcess()) {
    process->schemes.insert(process->schemes.end(), calls.begin(), calls.end());
  }
}
#endif

}  // namespace

int CefExecuteProcess(const CefMainArgs& args,
                      CefRefPtr<CefApp> application,
                      void* /*windows_sandbox_info*/) {
  if (cef_standin::ProcessTypeFromArgs(ProcessArguments(args), kWindowsSyntax).empty()) {
    return kNotAChildProcess;
  }
  cef_standin::RecordingSchemeRegistrar registrar;
  if (application) application->OnRegisterCustomSchemes(&registrar);
  ReportSchemes(registrar.calls());
  return 0;
}
