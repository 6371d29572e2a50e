// The root certificates the HTTPS client trusts, compiled into the program at build time (PEM bundle).
// Defined by exactly one of the libraries shell_roots (Debian's public roots) and shell_roots_test
// (the same set and the test build's CA); nothing at run time can add a root.
#pragma once

#include <string_view>

namespace shell::http {

std::string_view root_certificates();

}  // namespace shell::http
