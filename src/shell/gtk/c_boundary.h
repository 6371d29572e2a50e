// The wall between GLib callbacks and C++: nothing thrown inside a callback may unwind into C.
#pragma once

#include <utility>

namespace shell::gtk {

// Runs `fn`; when it throws, swallows the exception and answers `fallback`.
template <class R, class F>
R guarded(R fallback, F&& fn) noexcept {
  try {
    return std::forward<F>(fn)();
  } catch (...) {
    return fallback;
  }
}

template <class F>
void guarded(F&& fn) noexcept {
  try {
    std::forward<F>(fn)();
  } catch (...) {
  }
}

}  // namespace shell::gtk
