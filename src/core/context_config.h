// The compiled-in application context: identity, the control window, the security policy, the
// update feed, the package information, the default icon, the pages and the permissions.
#pragma once

#include <string_view>

#include "app_version.h"
#include "model/settings.h"
#include "shell/context.h"

namespace murel {

inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src ipc: http://ipc.localhost; "
    "img-src 'self'; base-uri 'none'; form-action 'none'; object-src 'none'";

// Assembles the context around the given page table. Throws when the version text is not a
// semantic version (start-up then reports the failed build and ends the process).
shell::Context build_context(const Settings& settings, shell::PageTable pages);

}  // namespace murel
