// Smart pointer over an intrusive reference count: the type behind CefRefPtr.
#ifndef CEF_INCLUDE_BASE_CEF_SCOPED_REFPTR_H_
#define CEF_INCLUDE_BASE_CEF_SCOPED_REFPTR_H_

#include <cstddef>
#include <utility>

// Owns one reference on the pointee: each non-null pointer it holds was either AddRef'd on the way
// in or taken over from another scoped_refptr, and the destructor gives that reference back with
// Release. T only needs AddRef and Release.
template <class T>
class scoped_refptr {
 public:
  typedef T element_type;

  constexpr scoped_refptr() = default;
  constexpr scoped_refptr(std::nullptr_t) {}
  // Always takes a new reference. An object created with new and a count of 0 reaches 1 here. A
  // null pointer is stored without any call.
  scoped_refptr(T* p) : ptr_(p) {
    if (ptr_) ptr_->AddRef();
  }
  scoped_refptr(const scoped_refptr& r) : scoped_refptr(r.ptr_) {}
  template <typename U>
  scoped_refptr(const scoped_refptr<U>& r) : scoped_refptr(r.get()) {}
  // Steals r's pointer and leaves r empty, so neither AddRef nor Release runs.
  scoped_refptr(scoped_refptr&& r) noexcept : ptr_(r.ptr_) { r.ptr_ = nullptr; }
  template <typename U>
  scoped_refptr(scoped_refptr<U>&& r) noexcept : ptr_(r.release_for_move()) {}

  ~scoped_refptr() {
    if (ptr_) ptr_->Release();
  }

  T* get() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }

  scoped_refptr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  // The temporary AddRefs p before the old pointer is released, so assigning the pointer already
  // held goes 1 → 2 → 1 rather than dropping to 0.
  scoped_refptr& operator=(T* p) { return *this = scoped_refptr(p); }
  // The by-value parameter makes the copy or move at the call. After the swap, r holds the old
  // pointer and releases it when the function returns, so self-assignment keeps the count.
  scoped_refptr& operator=(scoped_refptr r) noexcept {
    swap(r);
    return *this;
  }

  // ptr_ is already null when the old object's Release runs in the temporary's destructor.
  void reset() { scoped_refptr().swap(*this); }
  void swap(scoped_refptr& r) noexcept { std::swap(ptr_, r.ptr_); }

  explicit operator bool() const { return ptr_ != nullptr; }

  // Compares addresses only, never the pointees.
  template <typename U>
  bool operator==(const scoped_refptr<U>& rhs) const { return ptr_ == rhs.get(); }
  template <typename U>
  bool operator!=(const scoped_refptr<U>& rhs) const { return !operator==(rhs); }
  template <typename U>
  bool operator<(const scoped_refptr<U>& rhs) const { return ptr_ < rhs.get(); }

  // Hands the pointer over without touching the count (used by the converting move).
  T* release_for_move() {
    // Clearing ptr_ stops this object's destructor from releasing the reference the receiver now
    // owns.
    T* p = ptr_;
    ptr_ = nullptr;
    return p;
  }

 private:
  T* ptr_ = nullptr;
};

template <typename T>
bool operator==(const scoped_refptr<T>& lhs, std::nullptr_t) { return !lhs; }
template <typename T>
bool operator==(std::nullptr_t, const scoped_refptr<T>& rhs) { return !rhs; }
template <typename T>
bool operator!=(const scoped_refptr<T>& lhs, std::nullptr_t) { return !!lhs; }
template <typename T>
bool operator!=(std::nullptr_t, const scoped_refptr<T>& rhs) { return !!rhs; }
template <typename T, typename U>
bool operator==(const scoped_refptr<T>& lhs, const U* rhs) { return lhs.get() == rhs; }
template <typename T, typename U>
bool operator!=(const scoped_refptr<T>& lhs, const U* rhs) { return lhs.get() != rhs; }

// Adds a reference, like the raw-pointer constructor.
template <typename T>
scoped_refptr<T> WrapRefCounted(T* t) { return scoped_refptr<T>(t); }

#endif  // CEF_INCLUDE_BASE_CEF_SCOPED_REFPTR_H_
