#include "shell/app.h"

namespace shell {

// Only what the shell itself serves counts as local. Its back ends serve the pages under the custom
// scheme alone; "http://shell.localhost" is answered by whatever program listens on that loopback port
// (the engine resolves every *.localhost name to 127.0.0.1), so that form is not the shell's here.
bool is_local_origin(std::string_view scheme, std::string_view host) {
  return scheme == kLocalScheme && host == kLocalHost;
}

}  // namespace shell
