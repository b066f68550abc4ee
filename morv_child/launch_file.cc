/*
 * Finds the launch file in CEF's temporary directory, else the platform's, under the parent
 * process id, and registers each parsed scheme record with CEF's registrar.
 */
#include "morv_child/launch_file.h"

#include <optional>

#include "include/cef_path_util.h"
#include "morv_child/child_platform.h"
#include "morv_child/launch_file_records.h"

std::string TempFilePath(std::string_view name) {
  CefString cef_temp_dir;
  std::string temp_dir;
  if (CefGetPath(PK_DIR_TEMP, cef_temp_dir)) temp_dir = cef_temp_dir.ToString();
  // With both sources empty, the path still begins with the separator.
  if (temp_dir.empty()) temp_dir = PlatformTempDirectory();
  return ComposeTempFilePath(temp_dir, kPathSeparator, ParentProcessId(), name);
}

void RegisterLaunchFileSchemes(CefRawPtr<CefSchemeRegistrar> registrar) {
  const std::optional<std::string> text = ReadTextFileShared(TempFilePath("scheme"));
  if (!text) return;
  // Records after the first malformed one are never registered.
  for (const SchemeRecord& record : ReadSchemeRecords(*text)) {
    // A scheme CEF refuses does not stop the others.
    registrar->AddCustomScheme(CefString(record.name), record.options);
  }
}
