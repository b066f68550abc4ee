// The registrar handed to OnRegisterCustomSchemes: records every registration.
#ifndef CEF_STANDIN_RUNTIME_SCHEME_REGISTRAR_H_
#define CEF_STANDIN_RUNTIME_SCHEME_REGISTRAR_H_

#include <string>
#include <vector>

#include "include/cef_scheme.h"
#include "runtime/process_state.h"

namespace cef_standin {

// Whether a registration is accepted: CEF refuses a scheme it handles itself and a
// second registration of a name (compared without ASCII case).
bool SchemeAccepted(const std::string& name, const std::vector<SchemeRecord>& accepted);

class RecordingSchemeRegistrar : public CefSchemeRegistrar {
 public:
  bool AddCustomScheme(const CefString& scheme_name, int options) override;

  // Every call, in order, accepted or not.
  const std::vector<SchemeRecord>& calls() const { return calls_; }

 private:
  std::vector<SchemeRecord> calls_;
  std::vector<SchemeRecord> accepted_;
};

}  // namespace cef_standin

#endif  // CEF_STANDIN_RUNTIME_SCHEME_REGISTRAR_H_
