// Owning handles for GLib objects and allocations. A GObjectPtr holds one reference: adopted by
// default (a reference the caller already owns), taken with ref() for a borrowed pointer, or with
// ref_sink() for a floating GTK widget. Other types that come with their own unref or free function
// are held in an Owned (one owner) or a Shared (reference-counted, with ref()).
#pragma once

#include <gio/gio.h>

#include <memory>
#include <utility>

namespace shell::glib {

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

// The deleter that calls a type's own unref or free function.
template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* value) const {
    Free(value);
  }
};

// One owner of a value that `Free` releases, e.g. Owned<SoupCookie, soup_cookie_free>.
template <class T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

// A reference to a reference-counted value with its own ref and unref functions (boxed GLib types and
// the like): adopts like Owned, and ref() takes a new reference to a borrowed pointer.
template <class T, auto Ref, auto Unref>
class Shared : public Owned<T, Unref> {
 public:
  using Owned<T, Unref>::Owned;
  static Shared ref(T* borrowed) { return Shared(borrowed ? Ref(borrowed) : nullptr); }
};

namespace detail {
inline void free_object_list(GList* list) { g_list_free_full(list, g_object_unref); }
}  // namespace detail

// A string or buffer that g_free releases.
using GCharPtr = Owned<char, g_free>;
// A NULL-terminated string array that g_strfreev releases.
using GStrvPtr = Owned<gchar*, g_strfreev>;
using GBytesPtr = Shared<GBytes, g_bytes_ref, g_bytes_unref>;
using GErrorPtr = Owned<GError, g_error_free>;
using GHashTablePtr = Owned<GHashTable, g_hash_table_unref>;
using GVariantPtr = Owned<GVariant, g_variant_unref>;
using GSourcePtr = Owned<GSource, g_source_unref>;
using GMainContextPtr = Owned<GMainContext, g_main_context_unref>;
using GMainLoopPtr = Owned<GMainLoop, g_main_loop_unref>;
// A list that holds one reference to each of its objects.
using GObjectListPtr = Owned<GList, detail::free_object_list>;

// Hands a C++ value to a C API as user data; the API frees it through free_user_data (a GClosureNotify)
// or free_user_data_notify (a GDestroyNotify).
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

}  // namespace shell::glib
