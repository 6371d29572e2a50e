// The program as built for the end-to-end tests and the start-up benchmark: the same start-up with the
// test build's constants, on the GTK back end wrapped by the observing platform.
//
//   observed_program [probe script [address of a second window]]
//
// A start that follows a restart prints "RESTARTED <count>" and runs the probe again with the global
// `__restarts` set to that count, so that a probe can tell a first start from a restarted one.
//
// The second window, labelled "workspace", is configured beside the control window; it shows a page of
// another origin, as the workspace window does.
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#include "core/startup.h"
#include "model/settings.h"
#include "observing_platform.h"
#include "shell/gtk/gtk_platform.h"

int main(int argc, char** argv) {
  murel::Settings settings{
      .web_origin = MUREL_WEB_ORIGIN,
      .update_endpoint = MUREL_UPDATE_ENDPOINT,
      .update_pubkey = MUREL_UPDATE_PUBKEY,
#ifdef MUREL_APP_VERSION
      .app_version = MUREL_APP_VERSION,
#endif
  };
  // The webviews accept the fake web application's own certificate for its host.
  shell::GtkOptions options;
  options.allowed_certificates.push_back({"localhost", MUREL_ALLOWED_CERTIFICATE});
  // A page's camera request reaches the media hook although this machine has no camera.
  options.mock_capture_devices = true;
  std::string probe = argc > 1 ? argv[1] : "";
  if (const char* restarts = std::getenv(observed::kRestartsVariable)) {
    std::cout << "RESTARTED " << restarts << std::endl;
    if (!probe.empty()) probe = "var __restarts = " + std::to_string(std::atoi(restarts)) + ";\n" + probe;
  }
  auto platform = observed::observing_platform(shell::gtk_platform(std::move(options)), probe);
  auto parts = murel::product_startup(std::move(settings));
  if (argc > 2) {
    parts.build_context = [build = parts.build_context, url = std::string(argv[2])] {
      shell::Context context = build();
      shell::WindowConfig second = context.config.windows.front();
      second.label = "workspace";
      second.title = "Outra origem";
      second.url = url;
      context.config.windows.push_back(second);
      return context;
    };
  }
  return murel::run_application(std::move(parts), std::move(platform));
}
