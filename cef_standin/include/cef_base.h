// CEF's reference-counted base and the IMPLEMENT_REFCOUNTING helper.
#ifndef CEF_INCLUDE_CEF_BASE_H_
#define CEF_INCLUDE_CEF_BASE_H_

#include "include/base/cef_atomic_ref_count.h"
#include "include/internal/cef_ptr.h"
#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"
#include "include/internal/cef_types_wrappers.h"

#if defined(_WIN32)
#include "include/internal/cef_win.h"
#else
#include "include/internal/cef_linux.h"
#endif

// All reference-counted framework classes derive (virtually) from this class.
class CefBaseRefCounted {
 public:
  // The interface keeps no count of its own; IMPLEMENT_REFCOUNTING supplies one through
  // CefRefCount.
  virtual void AddRef() const = 0;
  // Returns true when the object was deleted by this call.
  virtual bool Release() const = 0;
  virtual bool HasOneRef() const = 0;
  virtual bool HasAtLeastOneRef() const = 0;

 protected:
  // Protected, so code outside derived classes cannot delete through a base pointer and deletion
  // goes through Release.
  virtual ~CefBaseRefCounted() {}
};

// Framework classes whose lifetime is scoped by the framework.
class CefBaseScoped {
 public:
  virtual ~CefBaseScoped() {}
};

// The count behind IMPLEMENT_REFCOUNTING.
class CefRefCount {
 public:
  // Starts at 0, so the first scoped_refptr that wraps the object brings it to 1.
  CefRefCount() : ref_count_(0) {}
  CefRefCount(const CefRefCount&) = delete;
  CefRefCount& operator=(const CefRefCount&) = delete;

  void AddRef() const { ref_count_.Increment(); }
  // True only for the Decrement that takes the count from 1 to 0. Example: 2 → 1 returns false, 1
  // → 0 returns true and the caller deletes.
  bool Release() const { return !ref_count_.Decrement(); }
  bool HasOneRef() const { return ref_count_.IsOne(); }
  bool HasAtLeastOneRef() const { return !ref_count_.IsZero(); }

 private:
  // Mutable so the const AddRef and Release can change it.
  mutable base::AtomicRefCount ref_count_;
};

// Expands inside the class body and ends in a private section, so members written after it are
// private. The last declaration has no semicolon, so the use site supplies one.
#define IMPLEMENT_REFCOUNTING(ClassName)                            \
 public:                                                            \
  void AddRef() const override { ref_count_.AddRef(); }             \
  bool Release() const override {                                  \
    if (ref_count_.Release()) {                                     \
      delete static_cast<const ClassName*>(this);                   \
      return true;                                                  \
    }                                                               \
    return false;                                                   \
  }                                                                 \
  bool HasOneRef() const override { return ref_count_.HasOneRef(); } \
  bool HasAtLeastOneRef() const override {                          \
    return ref_count_.HasAtLeastOneRef();                           \
  }                                                                 \
                                                                    \
 private:                                                           \
  CefRefCount ref_count_

#endif  // CEF_INCLUDE_CEF_BASE_H_
