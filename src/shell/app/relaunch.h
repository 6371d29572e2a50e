// Starting the program again after an accepted restart.
#pragma once

#include <string>

namespace shell {

// Replaces the process with `executable` and the same arguments. Returns only when that fails, with the
// exit status to end with (the reason is on stderr).
int relaunch(const std::string& executable);

}  // namespace shell
