// The application's web contexts, each with the shell's two schemes and its downloads: the persistent
// one keeps its data and cache directories under the user's XDG homes, named after the application
// identifier; the ephemeral one keeps everything in memory and writes nothing to disk.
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
glib::GObjectPtr<WebKitWebContext> make_ephemeral_web_context(std::shared_ptr<Host> host);

// Lets the context's webviews accept this one certificate for its host (a test server's own).
Status allow_certificate(WebKitWebContext* context, const AllowedCertificate& allowed);

}  // namespace shell::gtk
