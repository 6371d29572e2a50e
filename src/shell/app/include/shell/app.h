// The desktop shell's application API: builder, running application, events to pages, tasks. Windows
// (shell/window.h), invocations (shell/invocation.h), plug-ins (shell/plugin.h) and menus
// (shell/menu.h) each have a header of their own, included here.
//
// Threads: the platform's event loop runs on the main thread. Window and webview operations asked on
// the main thread run at once; asked on any other thread they are queued for the main thread in the
// order sent, and their Status only says whether the message was accepted, unless a method says that
// its caller waits for the answer.
#pragma once

#include <any>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "shell/context.h"
#include "shell/invocation.h"
#include "shell/json.h"
#include "shell/menu.h"
#include "shell/plugin.h"
#include "shell/result.h"
#include "shell/secret/credential_store.h"
#include "shell/url.h"
#include "shell/window.h"

namespace shell {

// The shell's own name, and its local application origin: the custom scheme with the host "localhost".
// The shell's local host name is reserved for a back end that answers "http://shell.localhost" itself;
// none of the shell's back ends does, so that form is never local.
inline constexpr std::string_view kShellName = "shell";
inline constexpr std::string_view kLocalScheme = "shell";  // shell://localhost/...
inline constexpr std::string_view kLocalHost = "localhost";
inline constexpr std::string_view kLocalHttpHost = "shell.localhost";
// Whether scheme and host (as a parsed URL gives them) name the local application origin as served.
bool is_local_origin(std::string_view scheme, std::string_view host);
// The shell's own version.
inline constexpr std::string_view kShellVersion = "0.1.0";
// The exit code that an exit request raised by AppHandle::restart carries.
inline constexpr int kRestartExitCode = 0x7fffffff;

class Platform;
class AppCore;
class AppHandle;

// ---- run events ----------------------------------------------------------------------------------

struct RunEvent {
  enum class Kind { ready, exit_requested, exit };
  Kind kind = Kind::ready;
  std::optional<int> exit_code;  // exit_requested: the code it carries, if any
  void prevent_exit() { exit_prevented = true; }
  bool exit_prevented = false;
};

using RunEventHandler = std::function<void(const AppHandle&, RunEvent&)>;

// ---- the running application ---------------------------------------------------------------------

// A shared handle to the running application; copyable and usable from any thread.
class AppHandle {
 public:
  std::optional<Window> find_webview_window(std::string_view label) const;
  // Builds a window with one webview (at once on the main thread; from another thread the caller waits
  // for the event loop). The hooks are in place before the first page starts loading. Fails when the
  // label is taken or the platform cannot make the window.
  Result<Window> build_webview_window(WindowConfig config, WebviewOptions options = {}) const;
  // Starts ahead of time the web process that the next window with ephemeral website data will use;
  // it loads nothing. Release lets it go when no such window came. Both are queued for the main thread
  // when asked elsewhere.
  Status prestart_ephemeral_webview() const;
  Status release_prestarted_webview() const;

  // A managed state by type; the program stops when the type is not managed.
  template <class T>
  T& state() const;

  const PackageInfo& package_info() const;
  const Context& context() const;

  // Delivers an event with a JSON payload to every webview labelled `label` that listens for it
  // (success, and nothing evaluated, when none does).
  Status emit_to(std::string_view label, std::string_view event, const Json& payload) const;
  // Delivers an event to every webview that listens for it.
  Status emit(std::string_view event, const Json& payload) const;

  // Raises an exit request carrying `code`; unless prevented, the process ends with it.
  void request_exit(int code) const;
  // Raises an exit request with the restart code; unless prevented, the program starts again.
  void restart() const;

  // Runs `task` on the shell's worker pool; the caller does not wait.
  void spawn(std::function<void()> task) const;
  // Sends a closure to the main thread (at once when called there).
  Status run_on_main(std::function<void()> fn) const;
  bool on_main_thread() const;

  // Opens the address with the system's URL opener and waits for its result.
  Status open_in_browser(const std::string& url) const;

  // The system credential store. Its calls block: use it from a worker, never on the main thread.
  std::shared_ptr<secret::Store> credential_store() const;

  Status register_plugin(Plugin plugin) const;

  // Objects held for pages under numeric resource ids (released by the page's resources|close).
  template <class T>
  uint32_t add_resource(std::shared_ptr<T> resource) const {
    return add_resource_any(std::any(std::move(resource)));
  }
  // The resource with this id when it holds a T; nullptr otherwise.
  template <class T>
  std::shared_ptr<T> resource(uint32_t rid) const {
    std::any held = resource_any(rid);
    auto* typed = std::any_cast<std::shared_ptr<T>>(&held);
    return typed ? *typed : nullptr;
  }
  // Releases the resource; false when the id is unknown.
  bool close_resource(uint32_t rid) const;
  // Makes `menu` the application menu.
  Status set_menu(Menu menu) const;

 private:
  // The shell runtime's one way between a handle and its insides (app_core.h).
  friend struct AppCoreAccess;
  explicit AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

  std::shared_ptr<std::any> state_any(std::type_index type) const;
  uint32_t add_resource_any(std::any resource) const;
  std::any resource_any(uint32_t rid) const;
  std::shared_ptr<AppCore> core_;
};

using SetupHook = std::function<Status(const AppHandle&)>;
using MenuEventHandler = std::function<void(const AppHandle&, const MenuEvent&)>;

class Builder {
 public:
  Builder();
  // Hands a state to the shell, which keeps it for the whole run and gives it to every command and
  // handler that asks for its type.
  template <class T>
  Builder& manage(std::shared_ptr<T> state) {
    return manage_any(std::type_index(typeid(T)), std::make_shared<std::any>(std::move(state)));
  }
  Builder& plugin(Plugin plugin);
  Builder& invoke_handler(InvokeHandler handler);
  Builder& setup(SetupHook hook);
  Builder& on_menu_event(MenuEventHandler handler);

  struct Parts;
  std::shared_ptr<Parts> parts;

 private:
  Builder& manage_any(std::type_index type, std::shared_ptr<std::any> value);
};

class App {
 public:
  const AppHandle& handle() const { return handle_; }
  // Runs the event loop on this thread: creates the configured windows, runs the set-up hook (an error
  // of the hook is fatal: its message goes to stderr and the loop ends with status 101), then delivers
  // events. Returns the exit status once the loop has ended (after an accepted restart it starts the
  // program again instead and returns only when that fails); the caller exits with it. The test back
  // end returns at once after the set-up and lets the test drive the loop.
  int run(RunEventHandler on_run_event);

  explicit App(AppHandle handle) : handle_(std::move(handle)) {}

 private:
  friend Result<App> build_app(Builder builder, Context context, std::unique_ptr<Platform> platform);
  AppHandle handle_;
  // Shared by the copies of this App; the last one to go shuts the shell down (windows, handlers and
  // workers released), which breaks the cycles between the shell and the handlers it holds.
  std::shared_ptr<void> lifetime_;
};

// Builds the application from the builder and the context on the given platform back end.
Result<App> build_app(Builder builder, Context context, std::unique_ptr<Platform> platform);

template <class T>
T& AppHandle::state() const {
  auto any = state_any(std::type_index(typeid(T)));
  return *std::any_cast<std::shared_ptr<T>&>(*any);
}

}  // namespace shell
