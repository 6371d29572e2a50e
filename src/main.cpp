// Murel Desktop: the compiled-in constants of this build, then start-up on the GTK back end.
#include <utility>

#include "core/settings.h"
#include "core/startup.h"
#include "shell/gtk/gtk_platform.h"

#ifndef MUREL_WEB_ORIGIN
#error "MUREL_WEB_ORIGIN must be defined by the build"
#endif
#ifndef MUREL_UPDATE_ENDPOINT
#error "MUREL_UPDATE_ENDPOINT must be defined by the build"
#endif
#ifndef MUREL_UPDATE_PUBKEY
#error "MUREL_UPDATE_PUBKEY must be defined by the build"
#endif

int main() {
  murel::Settings settings{
      .web_origin = MUREL_WEB_ORIGIN,
      .update_endpoint = MUREL_UPDATE_ENDPOINT,
      .update_pubkey = MUREL_UPDATE_PUBKEY,
  };
  return murel::run_application(murel::product_startup(std::move(settings)), shell::gtk_platform());
}
