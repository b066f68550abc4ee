// CefGetPath: only the temporary directory is known here.
#include "include/cef_path_util.h"

#include "runtime/process_state.h"

#if defined(_WIN32)
#include <windows.h>

namespace {

// Lets a test take the temporary directory away, to reach the caller's fallback.
bool TempPathDisabled() {
  wchar_t value[8];
  const DWORD length = GetEnvironmentVariableW(L"CEF_STANDIN_NO_TEMP_PATH", value, 8);
  return length == 1 && value[0] == L'1';
}

}  // namespace

bool CefGetPath(PathKey key, CefString& path) {
  if (key != PK_DIR_TEMP || TempPathDisabled()) return false;
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return false;
  std::wstring dir(buffer, length);
  // CEF answers the directory without its trailing separator.
  while (dir.size() > 1 && dir.back() == L'\\') dir.pop_back();
  path = dir;
  return true;
}
#else
bool CefGetPath(PathKey key, CefString& path) {
  cef_standin::ProcessState* process = cef_standin::CurrentProcess();
  if (key != PK_DIR_TEMP || !process || !process->has_temp_dir) return false;
  path = process->temp_dir;
  return true;
}
#endif
