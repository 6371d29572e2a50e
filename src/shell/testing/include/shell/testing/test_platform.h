// The in-memory back end of the shell, for unit tests without a display.
//
// It models what the GTK back end does and nothing more: windows that record the operations the shell
// asks of them, webviews that record evaluated scripts and navigations, a manual event loop (closures
// posted from any thread wait in a queue until the test pumps it), the IPC endpoint and the local page
// server reached through the same PlatformEvents calls the GTK back end makes.
//
// Usage:
//   auto platform = std::make_unique<shell::testing::TestPlatform>();
//   shell::testing::TestControl control = platform->control();   // stays valid after the hand-over
//   auto app = shell::build_app(std::move(builder), std::move(context), std::move(platform));
//   app->run(on_run_event);     // creates the configured windows and runs the set-up hook, returns
//   auto answer = control.invoke("control", "app_info");
//
// The main thread is the thread that constructed the TestPlatform; pump() and every TestControl call
// that reaches the shell (close, choose_menu, invoke, serve, send_window_event) belong on it. Worker
// threads may post while the test pumps.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.h"
#include "shell/platform.h"
#include "shell/testing/memory_credentials.h"

namespace shell::testing {

// What one window looked like and what was done with it. A snapshot: later changes do not show.
struct WindowRecord {
  NativeWindowSpec window_spec;  // as the shell asked for it
  std::string label;
  std::string url;  // what the webview reports as its current address
  bool visible = false;
  bool minimized = false;
  bool focused = false;
  bool destroyed = false;                // by the shell (destroy) or by a user close that went ahead
  std::vector<std::string> ops;          // "show", "hide", "unminimize", "focus", "destroy", in order
  std::vector<std::string> scripts;      // evaluated scripts, in order
  std::vector<std::string> navigations;  // addresses given to navigate, in order
  std::vector<Cookie> cookies;           // cookies the store has taken, in order
  bool took_prestarted = false;          // its webview took the prestarted web process
  // What the webview did, in order: "cookie <name>", "navigate <url>", "load <url>" (a navigation the
  // hook let through, started and finished), "refused <url>", "failed <url>" (a load the engine ended).
  std::vector<std::string> log;
};

struct IpcAnswer {
  int status = 0;
  std::string content_type;
  std::string body;
  Json json() const;  // the body parsed (a discarded value when it is no JSON)
};

// One IPC request in flight. The answer becomes visible once the main thread has finished the request,
// that is after pumping (as in the GTK back end, where the request is finished on the main thread).
class IpcCall {
 public:
  bool answered() const;
  std::optional<IpcAnswer> answer() const;

  struct State;
  explicit IpcCall(std::shared_ptr<State> state) : state_(std::move(state)) {}

 private:
  std::shared_ptr<State> state_;
};

struct DialogInstall {
  std::string webview_label;  // the webview the panels were installed through
  DialogPanels panels;
};

struct Backend;

// A cheap shared handle to the test back end's state; usable after the platform was handed over.
class TestControl {
 public:
  // ---- event loop ----
  // Runs the posted closures, including those posted while it runs, until the queue is empty.
  // Returns how many ran.
  size_t pump();
  // Pumps, waiting for posts in between, until `done` holds or `limit` has passed. True when it held.
  bool pump_until(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));
  // How many posted closures wait to run.
  size_t queued() const;
  // The loop takes no more messages from other threads, as once it has ended (what waits in the queue
  // still runs when pumped).
  void refuse_messages();

  // ---- windows ----
  // The newest window created with this label (destroyed ones included).
  std::optional<WindowRecord> window(std::string_view label) const;
  std::vector<WindowRecord> windows() const;  // every window, in creation order
  // What the newest window with this label reports as its current address; a navigation sets it too.
  void set_url(std::string_view label, std::string url);
  // Makes reading the current address of that window fail (true) or work again (false).
  void fail_url(std::string_view label, bool fail = true);
  // Makes eval_script in that window fail (true) or work again (false).
  void fail_eval(std::string_view label, bool fail = true);
  // The user minimises the window (it loses the focus).
  void minimize(std::string_view label);
  // The user's close button. Returns true when the window stayed open.
  bool close(std::string_view label);
  // A window event other than a close request (moved, resized, focused ...).
  void send_window_event(std::string_view label, WindowEvent::Kind kind);
  // Makes create_window fail (true) or work again (false).
  void fail_window_creation(bool fail = true);
  // Makes the cookie store (or navigate) of every window with that label, those made later included,
  // refuse what it is handed (true) or take it again (false).
  void fail_cookies(std::string_view label, bool fail = true);
  void fail_navigate(std::string_view label, bool fail = true);

  // ---- the page ----
  // The engine loads `url` in the window's webview as the page or the user asked (a link, a reload):
  // the navigation hook decides; when it lets the navigation through the address becomes the page's
  // and the page-load hook hears it start and finish. True when it went through. A navigation asked
  // with navigate() runs the same way once the loop is pumped.
  bool load_page(std::string_view label, const std::string& url);
  // Only the finished load of the page shown now (a reload that needs no new navigation).
  void finish_load(std::string_view label);
  // The engine ends a load of `url` without asking the navigation hook (a redirect to a scheme it does
  // not load, a network failure, the end of the page's process): the page-load hook hears it fail.
  // With `page_lost` the shown page went with it, and the webview goes back to its first page, through
  // the navigation hook as any load; otherwise the page shown stays.
  void fail_load(std::string_view label, const std::string& url, bool page_lost);
  // The page asks for a new window showing `url`: true when the shell opened one.
  bool request_new_window(std::string_view label, const std::string& url);
  // A download of the page is about to be written to `path`: true when it may go on.
  bool request_download(std::string_view label, const std::string& url, const std::string& path);
  void finish_download(std::string_view label, const std::string& url, const std::string& path, bool success);
  // The page asks for a camera, microphone or screen capture.
  MediaAnswer request_media(std::string_view label, MediaKind kind);

  // ---- menus ----
  std::optional<Menu> menu() const;  // the menu last set
  // The user chooses the menu item with this id (or presses its accelerator).
  void choose_menu(const std::string& id);

  // ---- IPC ----
  // Sends an invocation from the webview labelled `label`, the way the GTK back end fills it: the
  // webview's current address (none when reading it fails), the command, the Origin header, and the
  // arguments only when the request comes from a local page.
  IpcCall send_ipc(std::string_view label, std::string command, const Json& args = Json::object(),
                   std::string origin = {});
  // The same with a raw request, taken as it is (any body, any page address).
  IpcCall send_ipc_request(IpcRequest request);
  // send_ipc, then pumps until the answer is there (std::nullopt when none came within `limit`).
  std::optional<IpcAnswer> invoke(std::string_view label, std::string command,
                                  const Json& args = Json::object(), std::string origin = {},
                                  std::chrono::milliseconds limit = std::chrono::seconds(10));

  // ---- local pages ----
  // A request to the local application origin with this path ("/index.html").
  LocalResponse serve(const std::string& path);

  // ---- process ----
  std::optional<int> exit_code() const;  // the code of Platform::quit, once called
  bool restarted() const;                // the quit was one for a restart

  // ---- system browser ----
  std::vector<std::string> opened_uris() const;  // successful opens, in order
  void fail_next_open();                         // the next open fails (and is not recorded)

  // ---- dialog panels ----
  std::vector<DialogInstall> dialog_installs() const;

  // ---- prestarted web process ----
  bool prestarted() const;  // one waits for the next window with ephemeral website data
  int prestarts() const;    // how many were started

  // ---- credential store ----
  MemoryCredentials& credentials() const;

  explicit TestControl(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {}

 private:
  std::shared_ptr<Backend> backend_;
};

class TestPlatform final : public Platform {
 public:
  TestPlatform();
  ~TestPlatform() override;

  TestControl control() const { return TestControl(backend_); }

  Status init(const Context& context, PlatformEvents* events) override;
  Result<std::unique_ptr<PlatformWindow>> create_window(const NativeWindowSpec& window_spec) override;
  bool post(std::function<void()> fn) override;
  bool on_main_thread() const override;
  int run(std::function<void()> ready) override;
  void quit(int code) override;
  void quit_for_restart(int code) override;
  Status set_menu(const Menu& menu) override;
  std::optional<std::string> parse_accelerator(const std::string& text) override;
  Status open_uri(const std::string& url) override;
  Status install_dialog_panels(const NativeWebview& webview, DialogPanels panels) override;
  void prestart_ephemeral_webview() override;
  void release_prestarted_webview() override;
  std::shared_ptr<secret::Store> credential_store() override;

 private:
  std::shared_ptr<Backend> backend_;
};

}  // namespace shell::testing
