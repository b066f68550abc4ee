// Builds a process message whose content is written straight into shared memory.
#ifndef CEF_INCLUDE_CEF_SHARED_PROCESS_MESSAGE_BUILDER_H_
#define CEF_INCLUDE_CEF_SHARED_PROCESS_MESSAGE_BUILDER_H_

#include "include/cef_process_message.h"

class CefSharedProcessMessageBuilder : public virtual CefBaseRefCounted {
 public:
  // A builder with a writable region of exactly |byte_size| bytes; check IsValid.
  static CefRefPtr<CefSharedProcessMessageBuilder> Create(const CefString& name,
                                                          size_t byte_size);

  virtual bool IsValid() = 0;
  virtual size_t Size() = 0;
  virtual void* Memory() = 0;
  // Hands the region over to a new message; the builder is invalid afterwards.
  virtual CefRefPtr<CefProcessMessage> Build() = 0;
};

#endif  // CEF_INCLUDE_CEF_SHARED_PROCESS_MESSAGE_BUILDER_H_
