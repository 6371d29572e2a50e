// Owning handles for GLib objects and allocations. A GObjectPtr holds one reference: adopted by
// default (a reference the caller already owns), taken with ref() for a borrowed pointer, or with
// ref_sink() for a floating GTK widget.
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace shell::gtk {

template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  explicit GObjectPtr(T* owned) : ptr_(owned) {}  // adopts a reference the caller owns
  static GObjectPtr ref(T* borrowed) {
    if (borrowed) g_object_ref(borrowed);
    return GObjectPtr(borrowed);
  }
  static GObjectPtr ref_sink(T* floating) {
    if (floating) g_object_ref_sink(floating);
    return GObjectPtr(floating);
  }

  GObjectPtr(const GObjectPtr& other) : ptr_(other.ptr_) {
    if (ptr_) g_object_ref(ptr_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~GObjectPtr() { reset(); }

  void reset() {
    if (auto* p = std::exchange(ptr_, nullptr)) g_object_unref(p);
  }
  T* get() const { return ptr_; }
  T* release() { return std::exchange(ptr_, nullptr); }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  T* ptr_ = nullptr;
};

template <class T>
GObjectPtr<T> adopt(T* owned) {
  return GObjectPtr<T>(owned);
}

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
// A string or buffer that g_free releases.
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GBytesDeleter {
  void operator()(GBytes* b) const { g_bytes_unref(b); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;

struct GErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// Fills a GErrorPtr through the GError** out-parameter of a GLib call.
class GErrorOut {
 public:
  explicit GErrorOut(GErrorPtr& target) : target_(target) {}
  ~GErrorOut() { target_.reset(raw_); }
  operator GError**() { return &raw_; }  // NOLINT(google-explicit-constructor)

 private:
  GErrorPtr& target_;
  GError* raw_ = nullptr;
};

// Hands a C++ value to a C API as user data together with the notify that frees it.
template <class T>
gpointer to_user_data(std::unique_ptr<T> value) {
  return value.release();
}
template <class T>
void free_user_data(gpointer data, GClosure* /*closure*/ = nullptr) {
  std::unique_ptr<T> owned(static_cast<T*>(data));
}
template <class T>
void free_user_data_notify(gpointer data) {
  std::unique_ptr<T> owned(static_cast<T*>(data));
}

}  // namespace shell::gtk
