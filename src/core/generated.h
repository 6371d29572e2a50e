// What the build generates for the application: the embedded local pages, the resolved command
// permissions of the capability `control` and the default window icon (icons/32x32.png).
#pragma once

#include "shell/context.h"

namespace murel::generated {

const shell::PageTable& embedded_pages();
shell::Permissions resolved_permissions();
shell::Icon default_icon();

}  // namespace murel::generated
