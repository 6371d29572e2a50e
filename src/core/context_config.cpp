#include "context_config.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "generated.h"
#include "model/labels.h"
#include "model/product.h"

namespace murel {
namespace {

shell::WindowConfig control_window_config() {
  shell::WindowConfig window;
  window.label = std::string(kControlLabel);
  window.url = "index.html";
  window.title = kProductName;
  window.width = 440;
  window.height = 520;
  window.min_width = 360;
  window.min_height = 420;
  window.center = false;
  window.visible = true;
  window.focus = true;
  // Nothing to set for maximising, minimising or zoom keys: every top-level window can be maximised and
  // minimised, and the webview binds no zoom keys.
  window.resizable = window.closable = true;
  window.decorations = true;
  // The control page is a few texts and buttons: drawn in software, its web process is smaller and
  // starts sooner. The workspace keeps the GPU for the web application.
  window.gpu_compositing = false;
  return window;
}

// The update client's settings, built key by key.
shell::Json updater_section(const Settings& settings) {
  shell::Json section = shell::Json::object();
  section["endpoints"] = shell::Json::array({settings.update_endpoint});
  section["pubkey"] = settings.update_pubkey;
  shell::Json windows = shell::Json::object();
  windows["installMode"] = "passive";
  section["windows"] = std::move(windows);
  return section;
}

std::string_view app_version(const Settings& settings) {
  return settings.app_version.empty() ? kAppVersion : std::string_view(settings.app_version);
}

shell::Config config(const Settings& settings) {
  shell::Config config;
  config.product_name = kProductName;
  config.version = std::string(app_version(settings));
  config.identifier = kAppIdentifier;
  config.windows.push_back(control_window_config());
  config.security.csp = std::string(kContentSecurityPolicy);
  config.plugins["updater"] = updater_section(settings);
  return config;
}

shell::PackageInfo package_info(const Settings& settings) {
  auto version = shell::SemVer::parse(app_version(settings));
  if (!version) throw std::runtime_error(version.error());
  return shell::PackageInfo{
      .name = kProductName,
      .version = std::move(*version),
      .authors = "",
      .description = "",
      .package_name = "murel-desktop",
  };
}

}  // namespace

shell::Context build_context(const Settings& settings, shell::PageTable pages) {
  return shell::Context{
      .config = config(settings),
      .package = package_info(settings),
      .default_icon = generated::default_icon(),
      .pages = std::move(pages),
      .permissions = generated::resolved_permissions(),
  };
}

}  // namespace murel
