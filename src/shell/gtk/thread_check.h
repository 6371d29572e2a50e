// The guard on every back-end entry that touches GTK or WebKit objects: those belong to the main thread,
// and a call from any other corrupts them silently. Test and debug builds stop the process at the
// faulty call (SHELL_THREAD_CHECKS); release builds compile the check out.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "host.h"

namespace shell::gtk {

#ifdef SHELL_THREAD_CHECKS
inline void require_main_thread(const Host& host) {
  if (host.on_main_thread()) return;
  std::fputs("Chamada da interface fora da linha principal.\n", stderr);
  std::abort();
}
#else
inline void require_main_thread(const Host& /*host*/) {}
#endif

}  // namespace shell::gtk
