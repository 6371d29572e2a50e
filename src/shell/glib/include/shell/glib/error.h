// The one conversion of a GLib failure into the shell's error. A GLib call reports its failure through
// a GError** out-parameter: GErrorOut fills a GErrorPtr from it, matches() lets a caller that must tell
// failures apart look at the domain and code, and status() consumes the error and gives the
// caller's own text. The GError's message is never passed on: it is English and may hold paths.
#pragma once

#include <string>
#include <utility>

#include "shell/glib/handle.h"
#include "shell/result.h"

namespace shell::glib {

// Fills a GErrorPtr through the GError** out-parameter of a GLib call. The error is in place once the
// statement of the call has ended, so it is converted in the next one.
class GErrorOut {
 public:
  explicit GErrorOut(GErrorPtr& target) : target_(target) {}
  ~GErrorOut() { target_.reset(raw_); }
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;
  operator GError**() { return &raw_; }  // NOLINT(google-explicit-constructor)

 private:
  GErrorPtr& target_;
  GError* raw_ = nullptr;
};

inline bool matches(const GErrorPtr& error, GQuark domain, int code) {
  return g_error_matches(error.get(), domain, code) != FALSE;
}

// Success when the call says it succeeded and reported no error; otherwise `failure`.
inline Status status(bool succeeded, GErrorPtr error, std::string failure) {
  if (succeeded && !error) return ok();
  return fail(std::move(failure));
}

// Success unless the call reported an error (for calls whose empty answer is no failure).
inline Status status(GErrorPtr error, std::string failure) {
  return status(true, std::move(error), std::move(failure));
}

}  // namespace shell::glib
