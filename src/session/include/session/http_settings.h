// The settings of the one HTTPS client that talks to the web application.
#pragma once

#include "shell/http.h"

namespace murel {

// User agent "MurelDesktop/0.1.0 (shell; online)" and accept "*/*" on every request, redirects not
// followed, 8 s to connect, 60 s per request, https only.
shell::http::ClientSettings web_client_settings();

}  // namespace murel
