/*
 * Decides whether a custom scheme registration is accepted, and records every registration call.
 * AddCustomScheme appends each call to calls_ before checking it. It then passes the name to
 * SchemeAccepted along with the names accepted so far. So calls() keeps refused attempts, while
 * accepted_ grows only with names that are neither built in nor already present under ASCII case
 * folding.
 */
#include "runtime/scheme_registrar.h"

#include <algorithm>
#include <cctype>

namespace cef_standin {
namespace {

// Only A to Z are folded; every other byte, including non-ASCII ones, passes through unchanged.
std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool IsBuiltInScheme(const std::string& lower) {
  static const char* const kBuiltIn[] = {"about", "blob",       "chrome", "chrome-devtools",
                                         "data",  "filesystem", "file",   "http",
                                         "https", "javascript", "ws",     "wss"};
  return std::any_of(std::begin(kBuiltIn), std::end(kBuiltIn),
                     [&](const char* name) { return lower == name; });
}

}  // namespace

// The options play no part. Example: after "Probe" was accepted, "PROBE" lowers to "probe",
// matches, and is refused; "HTTPS" lowers to "https" and is refused as built in.
bool SchemeAccepted(const std::string& name, const std::vector<SchemeRecord>& accepted) {
  const std::string lower = LowerAscii(name);
  if (IsBuiltInScheme(lower)) return false;
  return std::none_of(accepted.begin(), accepted.end(),
                      [&](const SchemeRecord& r) { return LowerAscii(r.name) == lower; });
}

bool RecordingSchemeRegistrar::AddCustomScheme(const CefString& scheme_name, int options) {
  // Stored before the check, so calls_ keeps the name and options of a refused registration too.
  SchemeRecord record{scheme_name.ToString(), options};
  calls_.push_back(record);
  if (!SchemeAccepted(record.name, accepted_)) return false;
  accepted_.push_back(record);
  return true;
}

}  // namespace cef_standin
