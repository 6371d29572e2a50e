/*
 * Helpers that build the window list and application context used by the shell tests, and the
 * TestApp fixture that builds and runs an application on the in-memory test platform. make_context
 * fills the product fields and policy from the fixture constants, then attaches the generated page
 * table and allow-list. TestApp keeps the platform's control handle, builds the application, and
 * runs it at once. It records every run event before passing it on, and exit_requests filters that
 * record.
 */
#include "app_fixture.h"

namespace shell_test {

shell::WindowConfig window_config(std::string label, std::string url) {
  shell::WindowConfig config;
  config.label = std::move(label);
  config.url = std::move(url);
  config.title = "Murel";
  return config;
}

shell::Context make_context(std::vector<shell::WindowConfig> windows) {
  shell::Context context;
  context.config.product_name = "Murel";
  context.config.version = std::string(kVersion);
  context.config.identifier = "org.murel.desktop";
  context.config.windows = std::move(windows);
  context.config.security.csp = std::string(kPolicy);
  context.package.name = "Murel";
  // Both the package version and the config version come from kVersion, so the two always agree.
  context.package.version = shell::SemVer::parse(kVersion).value();
  context.pages = pages();
  context.permissions = permissions();
  return context;
}

TestApp::TestApp(shell::Builder builder, shell::Context context, shell::RunEventHandler on_run_event)
    : control(nullptr) {
  auto platform = std::make_unique<shell::testing::TestPlatform>();
  // The control handle must be taken here, because the unique_ptr is empty once it is moved into
  // build_app.
  control = platform->control();
  auto built = shell::build_app(std::move(builder), std::move(context), std::move(platform));
  if (!built) {
    // On a failed build, app stays empty and run_result stays -1, so handle() must not be called.
    build_error = built.error();
    return;
  }
  app.emplace(std::move(built.value()));
  run_result = app->run([this, on_run_event](const shell::AppHandle& handle, shell::RunEvent& event) {
    // Recording before forwarding means the caller's handler already finds its own event in
    // run_events.
    run_events.push_back({event.kind, event.exit_code});
    if (on_run_event) on_run_event(handle, event);
  });
}

std::vector<SeenRunEvent> TestApp::exit_requests() const {
  std::vector<SeenRunEvent> requests;
  for (const auto& event : run_events) {
    if (event.kind == shell::RunEvent::Kind::exit_requested) requests.push_back(event);
  }
  return requests;
}

}  // namespace shell_test
