/*
 * Recognises the shell's own origin, under its local scheme or over http.
 */
#include "shell/app.h"

namespace shell {

bool is_local_origin(std::string_view scheme, std::string_view host) {
  return (scheme == kLocalScheme && host == kLocalHost) || (scheme == "http" && host == kLocalHttpHost);
}

}  // namespace shell
