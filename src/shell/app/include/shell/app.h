// The desktop shell's application API: builder, running application, windows with one webview each
// addressed by label, invocations of native commands from pages, events to pages, menus, tasks.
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
#include "shell/json.h"
#include "shell/result.h"
#include "shell/secret/credential_store.h"
#include "shell/url.h"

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

// ---- window events -------------------------------------------------------------------------------

struct WindowEvent {
  enum class Kind { close_requested, destroyed, focused, resized, moved, other };
  Kind kind = Kind::other;
  // For close_requested: keep the window open.
  void prevent_close() { close_prevented = true; }
  bool close_prevented = false;
};

using WindowEventHandler = std::function<void(WindowEvent&)>;

// ---- webview windows -----------------------------------------------------------------------------

// The platform's webview, handed to closures that must work with it directly (main thread only).
struct NativeWebview {
  void* handle = nullptr;  // the back end's own webview object (a WebKitWebView* in the GTK back end)
  Platform* platform = nullptr;
};

// The alert and confirm panels that every webview of the shell answers a page's dialogs with.
struct DialogPanels {
  std::string title;          // panel title
  std::string ok_label;       // the alert's one button
  std::string cancel_label;   // the confirm's default button (Return), answers false
  std::string confirm_label;  // the confirm's other button, answers true
  // Turns the page's message into the panel's text.
  std::function<std::string(std::string_view)> message_text;
};

// Installs the panels for this webview and every webview made afterwards (main thread only).
Status install_dialog_panels(const NativeWebview& webview, DialogPanels panels);

// A cookie for a webview's cookie store. Without `max_age` it is a session cookie (no expiry). A
// domain without a leading "." makes it a host-only cookie.
struct Cookie {
  enum class SameSite { none, lax, strict };
  std::string name;
  std::string value;
  std::string domain;
  std::string path = "/";
  bool secure = false;
  bool http_only = false;
  SameSite same_site = SameSite::lax;
  std::optional<int64_t> max_age;  // seconds
};

class Window;

// A download of a webview: first requested (the address and the proposed destination path), then
// finished (the address, the path it was written to, whether it succeeded).
struct DownloadEvent {
  enum class Kind { requested, finished };
  Kind kind = Kind::requested;
  std::string url;
  std::string path;
  bool success = false;
};

enum class MediaKind { camera, microphone, camera_and_microphone, display, other };
enum class MediaAnswer { grant, deny, prompt };
enum class PageLoad { started, finished };

// What a webview's page may do, decided by the application; each runs on the main thread. Addresses
// that the URL parser refuses never reach a hook: they are cancelled.
struct WebviewHooks {
  // Every navigation of the main frame, the first page included: true lets it proceed. Unset: proceed.
  std::function<bool(const Url&)> navigation;
  // A page asks for a new window (a link with a target, window.open): true opens the address in a
  // plain window of the shell with a webview of its own. Unset: no window opens.
  std::function<bool(const Url&)> new_window;
  // A requested download proceeds on true (it never overwrites a file: when one stands at the proposed
  // path, a free name beside it is taken). A finished one is only reported. Unset: proceed.
  std::function<bool(const Window&, const DownloadEvent&)> download;
  // A camera, microphone or screen capture request. Unset: deny.
  std::function<MediaAnswer(const Window&, MediaKind)> media_capture;
  // A page load started or finished (also after a failure), with the webview's address.
  std::function<void(const Window&, const std::string& url, PageLoad)> page_load;
};

// How a window's webview is built beside its window settings.
struct WebviewOptions {
  std::vector<std::string> init_scripts;  // run at the start of every document of the main frame
  WebviewHooks hooks;
};

// A shared handle to a window with one webview. Cheap to copy; the window itself belongs to the shell.
class Window {
 public:
  const std::string& label() const;

  Status show() const;
  Status hide() const;
  Status unminimize() const;
  Status focus() const;
  // Removes the window without raising a close request.
  Status destroy() const;

  // Evaluates a script in the webview's page; no result comes back. Asked from another thread, the
  // caller waits until the webview has taken or refused the script.
  Status eval_script(std::string script) const;
  // The address of the page the webview shows. On the main thread answered at once; on another thread
  // the caller waits until the event loop has answered.
  Result<std::string> current_url() const;
  // Starts loading the address; asked from another thread, the caller waits for the webview's answer.
  // A navigation asked after set_cookie starts only once the webview's cookie store has taken that
  // cookie; it is dropped when the store refuses it.
  Status navigate(std::string url) const;
  // Puts the cookie into the cookie store that the webview uses for its requests. Asked from another
  // thread, the caller waits until the store has taken or refused it; on the main thread it only says
  // whether the cookie was handed over.
  Status set_cookie(Cookie cookie) const;
  // Runs `fn` on the main thread with the platform's webview (at once when called there).
  Status with_native_webview(std::function<void(const NativeWebview&)> fn) const;
  // Adds a handler for the window's events; it runs on the main thread.
  void on_window_event(WindowEventHandler handler) const;

  struct Impl;
  explicit Window(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

 private:
  std::shared_ptr<Impl> impl_;
};

// ---- invocations ---------------------------------------------------------------------------------

// One invocation of a named native command from a page. A cheap shared handle: a task may keep a copy.
// It is answered exactly once; later answers are ignored.
class Invocation {
 public:
  const std::string& command() const;
  const std::string& webview_label() const;  // the label of the calling webview

  Result<Window> window() const;  // the calling webview's window
  Result<AppHandle> app() const;  // the running application

  // The argument `key` read as a T: std::string, bool, int, uint32_t, uint64_t, double, or Json for any
  // value. std::optional<T> reads an absent or null argument as nothing. An argument that is absent, of
  // another type (a uint32_t beyond 32 bits, too) or refused by `check` fails with the shell's one
  // rejection text for arguments, which names the command and the key.
  template <class T>
  Result<T> arg(std::string_view key) const {
    return arg<T>(key, [](const auto&) { return true; });
  }
  template <class T, class Check>
  Result<T> arg(std::string_view key, Check check) const;
  // A managed state by type, as a command argument named `name` (error when the type is not managed).
  template <class T>
  Result<std::shared_ptr<T>> state(std::string_view name = "state") const;

  void resolve(Json value) const;
  // Resolves with an object whose members keep their insertion order in the answer's text.
  template <class J>
  requires std::same_as<J, OrderedJson>
  void resolve(const J& value) const {
    resolve_text(value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
  }
  void reject(Json error) const;  // the page's promise rejects with this value
  // Answers as the shell answers an invocation of a command that does not exist.
  void reject_not_found() const;
  bool answered() const;

  struct Impl;
  explicit Invocation(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

 private:
  void resolve_text(std::string json) const;
  const Json* find_arg(std::string_view key) const;  // null when absent
  Error bad_arg(std::string_view key) const;
  std::shared_ptr<std::any> state_any(std::type_index type, std::string_view name, std::string* error) const;
  std::shared_ptr<Impl> impl_;
};

// Returns true when it handled (answered or started) the invocation; false makes the shell reject it as
// a command that does not exist.
using InvokeHandler = std::function<bool(Invocation&)>;

// ---- plug-ins ------------------------------------------------------------------------------------

// A named set of commands, invoked from pages as "plugin:<name>|<command>".
struct Plugin {
  std::string name;
  std::map<std::string, std::function<void(Invocation&)>> commands;
};

Plugin process_plugin();  // exit, restart

// ---- menus ---------------------------------------------------------------------------------------

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;  // "CmdOrCtrl+Q" form; unparseable: no accelerator
};

struct Submenu {
  std::string title;
  bool enabled = true;
  std::vector<MenuItem> items;
};

struct Menu {
  std::vector<Submenu> submenus;
};

struct MenuEvent {
  std::string id;
};

// Menu building steps; each fails with a text when the platform refuses.
Result<MenuItem> menu_item_new(const AppHandle& app, std::string id, std::string text, bool enabled,
                               std::optional<std::string> accelerator);
Result<Submenu> submenu_create(const AppHandle& app, std::string title, bool enabled);
Status submenu_append(Submenu& submenu, MenuItem item);
Result<Menu> menu_with_items(const AppHandle& app, std::vector<Submenu> submenus);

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

// ---- templates -----------------------------------------------------------------------------------

namespace detail {

// How an argument of type T is recognised in the arguments and taken out of them.
template <class T>
struct ArgType;
template <>
struct ArgType<std::string> {
  static bool fits(const Json& value) { return value.is_string(); }
};
template <>
struct ArgType<bool> {
  static bool fits(const Json& value) { return value.is_boolean(); }
};
template <>
struct ArgType<int> {
  static bool fits(const Json& value) { return value.is_number_integer(); }
};
template <>
struct ArgType<uint64_t> {
  static bool fits(const Json& value) { return value.is_number_unsigned(); }
};
template <>
struct ArgType<uint32_t> {
  static bool fits(const Json& value) {
    return value.is_number_unsigned() && value.get<uint64_t>() <= UINT32_MAX;
  }
};
template <>
struct ArgType<double> {
  static bool fits(const Json& value) { return value.is_number(); }
};
template <>
struct ArgType<Json> {
  static bool fits(const Json&) { return true; }
};

template <class T>
struct OptionalArg : std::false_type {};
template <class T>
struct OptionalArg<std::optional<T>> : std::true_type {};

}  // namespace detail

template <class T, class Check>
Result<T> Invocation::arg(std::string_view key, Check check) const {
  const Json* value = find_arg(key);
  if constexpr (detail::OptionalArg<T>::value) {
    if (!value || value->is_null()) return T(std::nullopt);
    auto present = arg<typename T::value_type>(key, std::move(check));
    if (!present) return std::move(present).take_error();
    return T(std::move(*present));
  } else {
    if (!value || !detail::ArgType<T>::fits(*value)) return bad_arg(key);
    T read = value->template get<T>();
    if (!check(std::as_const(read))) return bad_arg(key);
    return read;
  }
}

template <class T>
T& AppHandle::state() const {
  auto any = state_any(std::type_index(typeid(T)));
  return *std::any_cast<std::shared_ptr<T>&>(*any);
}

template <class T>
Result<std::shared_ptr<T>> Invocation::state(std::string_view name) const {
  std::string error;
  auto any = state_any(std::type_index(typeid(T)), name, &error);
  if (!any) return fail(error);
  return std::any_cast<std::shared_ptr<T>&>(*any);
}

}  // namespace shell
