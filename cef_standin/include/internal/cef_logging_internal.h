// CEF's log, as a C function: what the application writes there appears in CEF's log file
// (here: the simulated process's log).
#ifndef CEF_INCLUDE_INTERNAL_CEF_LOGGING_INTERNAL_H_
#define CEF_INCLUDE_INTERNAL_CEF_LOGGING_INTERNAL_H_

#include <cstddef>

extern "C" {

// Adds one message; |severity| is a cef_log_severity_t value.
void cef_log(const char* file, int line, int severity, const char* message);

}  // extern "C"

#endif  // CEF_INCLUDE_INTERNAL_CEF_LOGGING_INTERNAL_H_
