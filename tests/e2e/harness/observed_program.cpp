// The program as built for the end-to-end tests and the start-up benchmark: the same start-up with the
// product constants, on the GTK back end wrapped by the observing platform.
//
//   observed_program [probe script]
#include <utility>

#include "core/settings.h"
#include "core/startup.h"
#include "observing_platform.h"
#include "shell/gtk/gtk_platform.h"

int main(int argc, char** argv) {
  murel::Settings settings{
      .web_origin = MUREL_WEB_ORIGIN,
      .update_endpoint = MUREL_UPDATE_ENDPOINT,
      .update_pubkey = MUREL_UPDATE_PUBKEY,
  };
  auto platform = observed::observing_platform(shell::gtk_platform(), argc > 1 ? argv[1] : "");
  return murel::run_application(murel::product_startup(std::move(settings)), std::move(platform));
}
