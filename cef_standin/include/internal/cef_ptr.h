// CEF's pointer aliases.
#ifndef CEF_INCLUDE_INTERNAL_CEF_PTR_H_
#define CEF_INCLUDE_INTERNAL_CEF_PTR_H_

#include <memory>

#include "include/base/cef_scoped_refptr.h"

// Shared, reference-counted objects.
template <class T>
using CefRefPtr = scoped_refptr<T>;

// Objects whose ownership is passed.
template <class T, class D = std::default_delete<T>>
using CefOwnPtr = std::unique_ptr<T, D>;

// Objects that are borrowed for the duration of a call.
template <class T>
using CefRawPtr = T*;

#endif  // CEF_INCLUDE_INTERNAL_CEF_PTR_H_
