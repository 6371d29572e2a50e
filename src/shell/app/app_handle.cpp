/*
 * AppHandle's methods forward to the AppCore held in core_, covering window lookup, managed
 * states, events, exit and restart, worker tasks, resources and plug-ins. Work that must touch the
 * platform goes through run_on_main or call_on_main. On the main thread these run it directly, and
 * elsewhere they post it to the loop. Events reach a window only when it has a registered listener
 * for them, and they arrive as a script queued through post_script.
 */
#include <cstdio>
#include <cstdlib>

#include "app_core.h"
#include "app_texts.h"
#include "main_thread.h"

namespace shell {

std::optional<Window> AppHandle::find_webview_window(std::string_view label) const {
  auto window = core_->find_window(label);
  if (!window) return std::nullopt;
  return Window(std::move(window));
}

// A missing state ends the process instead of returning null, so callers may dereference the
// result. The printed type.name() is implementation-defined text.
std::shared_ptr<std::any> AppHandle::state_any(std::type_index type) const {
  auto state = core_->find_state(type);
  if (!state) {
    // Asking for a state that was never handed over is a defect of assembly.
    std::fprintf(stderr, "state not managed: %s\n", type.name());
    std::abort();
  }
  return state;
}

const PackageInfo& AppHandle::package_info() const { return core_->context().package; }
const Context& AppHandle::context() const { return core_->context(); }

// A window with no listener for the event, or a label whose window is gone, counts as delivered.
// Only a failure to queue the script is reported.
Status AppHandle::emit_to(std::string_view label, std::string_view event, const Json& payload) const {
  if (!core_->events().has_listener(label, event)) return ok();
  auto window = core_->find_window(label);
  if (!window) return ok();
  return post_script(window, dispatch_script(event, payload));
}

// Delivery continues past a failure, and the first error is kept. For example, with three
// listening windows where the second and third fail, the second's error is returned.
Status AppHandle::emit(std::string_view event, const Json& payload) const {
  Status result;
  for (const std::string& label : core_->events().listening(event)) {
    Status status = emit_to(label, event, payload);
    if (!status && result) result = std::move(status);
  }
  return result;
}

void AppHandle::request_exit(int code) const { core_->request_exit(code, false); }
// The restart flag makes App::run relaunch the executable once the loop has ended.
void AppHandle::restart() const { core_->request_exit(kRestartExitCode, true); }

void AppHandle::spawn(std::function<void()> task) const { (void)core_->spawn(std::move(task)); }

// On the main thread fn runs before this returns. Elsewhere it is only queued, and the status
// tells only whether the loop accepted it.
Status AppHandle::run_on_main(std::function<void()> fn) const {
  Platform& platform = core_->platform();
  if (platform.on_main_thread()) {
    fn();
    return ok();
  }
  return platform.post(std::move(fn)) ? ok() : loop_gone_error();
}

bool AppHandle::on_main_thread() const { return core_->platform().on_main_thread(); }

// The core is copied into the closure so that it outlives the call while the window is created on
// the main thread.
Result<Window> AppHandle::build_webview_window(WindowConfig config, WebviewOptions options) const {
  auto core = core_;
  return call_on_main<Window>(core->platform(),
                              [core, config = std::move(config), options = std::move(options)]() mutable {
                                return core->create_window(config, std::move(options));
                              });
}

Status AppHandle::prestart_ephemeral_webview() const {
  return run_on_main([core = core_] { core->platform().prestart_ephemeral_webview(); });
}

Status AppHandle::release_prestarted_webview() const {
  return run_on_main([core = core_] { core->platform().release_prestarted_webview(); });
}

Status AppHandle::open_in_browser(const std::string& url) const {
  Platform& platform = core_->platform();
  return call_on_main<void>(platform, [&platform, url]() { return platform.open_uri(url); });
}

std::shared_ptr<secret::Store> AppHandle::credential_store() const {
  return core_->platform().credential_store();
}

Status AppHandle::register_plugin(Plugin plugin) const {
  return core_->router().add_plugin(std::move(plugin));
}

Status AppHandle::set_menu(Menu menu) const { return core_->set_menu(std::move(menu)); }

uint32_t AppHandle::add_resource_any(std::any resource) const {
  return core_->resources().add(std::move(resource));
}
std::any AppHandle::resource_any(uint32_t rid) const { return core_->resources().get(rid); }
bool AppHandle::close_resource(uint32_t rid) const { return core_->resources().close(rid); }

// A webview without a platform behind it cannot take panels.
Status install_dialog_panels(const NativeWebview& webview, DialogPanels panels) {
  if (!webview.platform) return fail(kWebviewUnavailable);
  return webview.platform->install_dialog_panels(webview, std::move(panels));
}

}  // namespace shell
