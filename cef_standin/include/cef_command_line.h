// Command line of a CEF process (only what the application may inspect).
#ifndef CEF_INCLUDE_CEF_COMMAND_LINE_H_
#define CEF_INCLUDE_CEF_COMMAND_LINE_H_

#include <vector>

#include "include/cef_base.h"

// Pure interface handed to CefApp::OnBeforeCommandLineProcessing; the count is managed through
// CefRefPtr.
class CefCommandLine : public virtual CefBaseRefCounted {
 public:
  // The vector type that GetArguments fills.
  typedef std::vector<CefString> ArgumentList;

  virtual bool IsValid() = 0;
  virtual bool IsReadOnly() = 0;
  virtual CefString GetProgram() = 0;
  virtual bool HasSwitches() = 0;
  virtual bool HasSwitch(const CefString& name) = 0;
  virtual CefString GetSwitchValue(const CefString& name) = 0;
  virtual void GetArguments(ArgumentList& arguments) = 0;
  virtual void AppendSwitch(const CefString& name) = 0;
  // Adds a switch together with its value; AppendSwitch adds one without a value.
  virtual void AppendSwitchWithValue(const CefString& name, const CefString& value) = 0;
};

#endif  // CEF_INCLUDE_CEF_COMMAND_LINE_H_
