// The application's own web context: its data and cache directories under the user's XDG homes,
// named after the application identifier, and the shell's two schemes.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "host.h"
#include "shell/glib/handle.h"
#include "shell/gtk/gtk_platform.h"
#include "shell/result.h"

namespace shell::gtk {

glib::GObjectPtr<WebKitWebContext> make_web_context(const std::string& identifier,
                                                    std::shared_ptr<Host> host);

// Lets the context's webviews accept this one certificate for its host (a test server's own).
Status allow_certificate(WebKitWebContext* context, const AllowedCertificate& allowed);

}  // namespace shell::gtk
