// Record format of the scheme log that the Windows runtime writes for tests.
//
// When the environment variable CEF_STANDIN_SCHEME_LOG names a file, CefExecuteProcess
// appends one record per AddCustomScheme call, in call order:
//   <decimal byte length of the name>:<the name's UTF-8 bytes> <decimal options>\n
// The length prefix keeps names with any bytes (spaces, line breaks) unambiguous.
#ifndef CEF_STANDIN_RUNTIME_SCHEME_LOG_H_
#define CEF_STANDIN_RUNTIME_SCHEME_LOG_H_

#include <string>

namespace cef_standin {

std::string FormatSchemeLogRecord(const std::string& name, int options);

}  // namespace cef_standin

#endif  // CEF_STANDIN_RUNTIME_SCHEME_LOG_H_
