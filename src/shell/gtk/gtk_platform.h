// The GTK 3 + WebKitGTK back end of the shell: the real windows, webviews and event loop.
#pragma once

#include <memory>

#include "shell/platform.h"

namespace shell {

std::unique_ptr<Platform> gtk_platform();

}  // namespace shell
