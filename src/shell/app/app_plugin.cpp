// The app plug-in: what a page may ask about the application.
#include "app_core.h"

namespace shell {
namespace {

using Answer = Json (*)(const AppHandle&);

// Answers the invocation with what `read` gives for the running application.
std::function<void(Invocation&)> answering(Answer read) {
  return [read](Invocation& invocation) {
    auto app = invocation.app();
    if (!app) return invocation.reject(app.error());
    invocation.resolve(read(*app));
  };
}

// The application has no listeners of its own to feed on the desktop; registering or removing one is
// accepted so that a page written for other platforms keeps working.
void accept_listener(Invocation& invocation) {
  if (auto event = invocation.arg<std::string>("event"); !event) return invocation.reject(event.error());
  invocation.resolve(nullptr);
}

}  // namespace

Plugin app_plugin() {
  return Plugin{
      "app",
      {
          {"version",
           answering([](const AppHandle& app) { return Json(app.package_info().version.to_string()); })},
          {"name", answering([](const AppHandle& app) { return Json(app.package_info().name); })},
          {"identifier",
           answering([](const AppHandle& app) { return Json(app.context().config.identifier); })},
          {"shell_version", answering([](const AppHandle&) { return Json(std::string(kShellVersion)); })},
          // The program runs from a plain executable, not from a package bundle.
          {"bundle_type", answering([](const AppHandle&) { return Json(); })},
          {"supports_multiple_windows", answering([](const AppHandle&) { return Json(true); })},
          {"register_listener", accept_listener},
          {"remove_listener", accept_listener},
      }};
}

}  // namespace shell
