// Custom schemes from the launch file that the host's browser process writes into the
// temporary directory before it starts any child process.
#ifndef MORV_CHILD_LAUNCH_FILE_H_
#define MORV_CHILD_LAUNCH_FILE_H_

#include <string>
#include <string_view>

#include "include/cef_scheme.h"

// UTF-8 path of "morv-p<parent process id>_<name>.tmp" in the temporary directory:
// CEF's, else the platform's, else the empty directory.
std::string TempFilePath(std::string_view name);

// Registers every scheme of the launch file, in file order. No file, nothing registered.
void RegisterLaunchFileSchemes(CefRawPtr<CefSchemeRegistrar> registrar);

#endif  // MORV_CHILD_LAUNCH_FILE_H_
