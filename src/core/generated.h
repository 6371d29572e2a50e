// What the build generates for the application: the embedded local pages and the resolved command
// permissions of the capability `control`.
#pragma once

#include "shell/context.h"

namespace murel::generated {

const shell::PageTable& embedded_pages();
shell::Permissions resolved_permissions();

}  // namespace murel::generated
