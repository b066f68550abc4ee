// Read-only shared memory that arrives with a process message.
#ifndef CEF_INCLUDE_CEF_SHARED_MEMORY_REGION_H_
#define CEF_INCLUDE_CEF_SHARED_MEMORY_REGION_H_

#include "include/cef_base.h"

class CefSharedMemoryRegion : public virtual CefBaseRefCounted {
 public:
  virtual bool IsValid() = 0;
  // Size in bytes; 0 for an invalid region.
  virtual size_t Size() = 0;
  // Start of the mapped bytes, valid for the life of this object; nullptr when invalid.
  virtual void* Memory() = 0;
};

#endif  // CEF_INCLUDE_CEF_SHARED_MEMORY_REGION_H_
