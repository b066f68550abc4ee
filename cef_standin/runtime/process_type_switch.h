// Reads the process type from a command line the way Chromium parses switches.
#ifndef CEF_STANDIN_RUNTIME_PROCESS_TYPE_SWITCH_H_
#define CEF_STANDIN_RUNTIME_PROCESS_TYPE_SWITCH_H_

#include <string>
#include <vector>

namespace cef_standin {

// |args| includes the program at index 0. Switches start with "--" or "-" (and "/" when
// |windows_syntax|); an argument "--" ends the switches; the last "type" switch wins.
// Answers the value of the "type" switch, or "" when there is none.
std::string ProcessTypeFromArgs(const std::vector<std::string>& args, bool windows_syntax);

}  // namespace cef_standin

#endif  // CEF_STANDIN_RUNTIME_PROCESS_TYPE_SWITCH_H_
