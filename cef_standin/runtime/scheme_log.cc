/*
 * Formats one length-prefixed record; for example, "app" with options 5 gives "3:app 5\n".
 */
#include "runtime/scheme_log.h"

namespace cef_standin {

std::string FormatSchemeLogRecord(const std::string& name, int options) {
  return std::to_string(name.size()) + ":" + name + " " + std::to_string(options) + "\n";
}

}  // namespace cef_standin
