#include "core_app.h"

#include <memory>
#include <utility>

#include "context_config.h"
#include "control/control_window.h"
#include "core/startup.h"
#include "generated.h"
#include "session/http_settings.h"
#include "session/restore_ahead.h"

namespace murel::test {

Settings test_settings() {
  return Settings{
      .web_origin = kOrigin,
      .update_endpoint = "https://updates.murel-financas.example.com/stable/{{target}}/{{arch}}/latest.json",
      // A real key file's Base64 text: the set-up hook's update client refuses anything else.
      .update_pubkey = kUpdatePubkey,
  };
}

CoreApp start_core_app(CoreAppOptions options) {
  auto platform = std::make_unique<shell::testing::TestPlatform>();
  CoreApp core{.control = platform->control(), .app = std::nullopt};

  StartupParts parts = product_startup(options.settings);
  parts.build_context = [options] {
    shell::Context context = build_context(options.settings, generated::embedded_pages());
    if (options.without_windows) context.config.windows.clear();
    if (options.with_workspace) {
      shell::WindowConfig workspace;
      workspace.label = "workspace";
      workspace.url = "blank.html";
      workspace.title = "Murel";
      context.config.windows.push_back(workspace);
    }
    return context;
  };
  core.app.emplace(assemble_app(std::move(parts), std::move(platform)));
  if (options.stored_token) {
    core.control.credentials().put("org.murel.desktop", options.settings.web_origin, *options.stored_token);
  }
  core.app->run(handle_run_event);
  // Start-up's look at the credential store runs on a worker: the test begins once it has ended.
  const shell::AppHandle app = core.app->handle();
  core.control.pump_until(
      [&] { return core.control.exit_code().has_value() || app.state<RestoreAhead>().looked; });
  if (!options.without_windows) core.control.set_url("control", kControlPage);
  if (options.with_workspace) core.control.set_url("workspace", kBlankPage);
  return core;
}

std::string json_text(const std::string& text) { return shell::Json(text).dump(); }

}  // namespace murel::test
