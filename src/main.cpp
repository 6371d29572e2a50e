// Murel Desktop: the compiled-in constants of this build, then start-up on the GTK back end.
#include <string_view>

#include "core/startup.h"
#include "model/settings.h"
#include "shell/gtk/gtk_platform.h"
#include "shell/url.h"

// The constants come from the build: the product's from its CMake cache variables MUREL_WEB_ORIGIN,
// MUREL_UPDATE_ENDPOINT and MUREL_UPDATE_PUBKEY (cmake/product_constants.cmake, whose defaults are the
// product's own values); a test build of this same program (a loopback web application, a test update
// key) gives its own under the same names.
#if !defined(MUREL_WEB_ORIGIN) || !defined(MUREL_UPDATE_ENDPOINT) || !defined(MUREL_UPDATE_PUBKEY)
#error "the build gives MUREL_WEB_ORIGIN, MUREL_UPDATE_ENDPOINT and MUREL_UPDATE_PUBKEY"
#endif

#ifndef MUREL_APP_VERSION
#define MUREL_APP_VERSION ""  // the product's own version
#endif

namespace {

constexpr std::string_view WEB_ORIGIN = MUREL_WEB_ORIGIN;
constexpr std::string_view UPDATE_ENDPOINT = MUREL_UPDATE_ENDPOINT;
constexpr std::string_view UPDATE_PUBKEY = MUREL_UPDATE_PUBKEY;

// The product's webviews trust only the system's roots. A test build names the certificate of its
// loopback web application, which its webviews then accept for that host alone.
shell::GtkOptions gtk_options() {
  shell::GtkOptions options;
#ifdef MUREL_ALLOWED_CERTIFICATE
  if (auto origin = shell::Url::parse(WEB_ORIGIN)) {
    options.allowed_certificates.push_back({std::string(origin->host()), MUREL_ALLOWED_CERTIFICATE});
  }
#endif
  return options;
}

}  // namespace

int main() {
  murel::Settings settings{
      .web_origin = std::string(WEB_ORIGIN),
      .update_endpoint = std::string(UPDATE_ENDPOINT),
      .update_pubkey = std::string(UPDATE_PUBKEY),
      .app_version = MUREL_APP_VERSION,
  };
  return murel::run_application(murel::product_startup(std::move(settings)),
                                shell::gtk_platform(gtk_options()));
}
