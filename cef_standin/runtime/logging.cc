// cef_log: into the current simulated process's log, or to the standard error stream when
// no process is being driven (the executable), where CEF would write its log file.
#include <cstdio>
#include <string>

#include "include/internal/cef_logging_internal.h"
#include "include/internal/cef_types.h"
#include "runtime/process_state.h"

namespace {

const char* SeverityName(int severity) {
  switch (severity) {
    case LOGSEVERITY_VERBOSE:
      return "VERBOSE";
    case LOGSEVERITY_INFO:
      return "INFO";
    case LOGSEVERITY_WARNING:
      return "WARNING";
    case LOGSEVERITY_ERROR:
      return "ERROR";
    case LOGSEVERITY_FATAL:
      return "FATAL";
    default:
      return "INFO";
  }
}

}  // namespace

extern "C" void cef_log(const char* /*file*/, int /*line*/, int severity, const char* message) {
  const std::string line =
      std::string(SeverityName(severity)) + ": " + (message ? message : "");
  if (cef_standin::ProcessState* process = cef_standin::CurrentProcess()) {
    process->log.push_back(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}
