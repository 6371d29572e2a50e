// Murel Desktop: the compiled-in constants of this build, then start-up on the GTK back end.
#include <string_view>

#include "core/startup.h"
#include "model/settings.h"
#include "shell/gtk/gtk_platform.h"
#include "shell/url.h"

// The product's constants. A test build of this same program (a loopback web application, a test
// update key) gives its own through the build settings of the same names.
#ifndef MUREL_WEB_ORIGIN
#define MUREL_WEB_ORIGIN "https://workspaces.murel-financas.example.com"
#endif
#ifndef MUREL_UPDATE_ENDPOINT
#define MUREL_UPDATE_ENDPOINT \
  "https://updates.murel-financas.example.com/stable/{{target}}/{{arch}}/latest.json"
#endif
#ifndef MUREL_UPDATE_PUBKEY
// Base64 text of the minisign public-key file whose secret key signs the releases.
#define MUREL_UPDATE_PUBKEY                                                                      \
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgOEFGMjZBNzY2OTZFQzE5QQpSV1Nhd1c1cGRtcnlp" \
  "dDN4alBWRjN2RGFETTRGcDlLNi9rUWhPaFEvZWVNNnhnZ0ZDK3lmSWh6MQo="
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
