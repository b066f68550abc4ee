/*
 * Scans a command line for the type switch: it skips index 0, stops at a bare "--", ignores
 * non-switches and bare prefixes, and keeps the last value found.
 */
#include "runtime/process_type_switch.h"

namespace cef_standin {
namespace {

// Length of the switch prefix of |arg|, 0 when it is not a switch.
size_t SwitchPrefixLength(const std::string& arg, bool windows_syntax) {
  if (arg.rfind("--", 0) == 0) return 2;
  if (arg.rfind("-", 0) == 0) return 1;
  if (windows_syntax && arg.rfind("/", 0) == 0) return 1;
  return 0;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string ProcessTypeFromArgs(const std::vector<std::string>& args, bool windows_syntax) {
  std::string type;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    const size_t prefix = SwitchPrefixLength(arg, windows_syntax);
    // An argument like "-" or "--x"-less "--" prefix alone has no name and is skipped.
    if (prefix == 0 || arg.size() == prefix) continue;
    const size_t equals = arg.find('=', prefix);
    std::string name = arg.substr(prefix, equals == std::string::npos ? std::string::npos
                                                                      : equals - prefix);
    // Windows switch names are case-insensitive.
    if (windows_syntax) name = LowerAscii(name);
    if (name != "type") continue;
    // "--type=renderer" gives "renderer"; "--type" without '=' resets to "", so "--type=gpu
    // --type" answers "".
    type = equals == std::string::npos ? std::string() : arg.substr(equals + 1);
  }
  return type;
}

}  // namespace cef_standin
