// DOM node as passed to OnFocusedNodeChanged.
#ifndef CEF_INCLUDE_CEF_DOM_H_
#define CEF_INCLUDE_CEF_DOM_H_

#include "include/cef_base.h"

class CefDOMNode : public virtual CefBaseRefCounted {
 public:
  virtual bool IsText() = 0;
  virtual bool IsElement() = 0;
  virtual bool IsEditable() = 0;
  virtual CefString GetName() = 0;
};

#endif  // CEF_INCLUDE_CEF_DOM_H_
