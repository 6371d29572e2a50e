// The running shell behind AppHandle: window table, states, the router, exit requests, events from the
// platform back end. Internal to the shell.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "event_registry.h"
#include "resource_table.h"
#include "router.h"
#include "shell/app.h"
#include "shell/platform.h"
#include "shell/url.h"
#include "worker_pool.h"

namespace shell {

struct Builder::Parts {
  std::map<std::type_index, std::shared_ptr<std::any>> states;
  std::vector<Plugin> plugins;
  InvokeHandler invoke_handler;
  SetupHook setup;
  MenuEventHandler menu_handler;
};

struct Window::Impl {
  // A task may hold the last handle of a window that is gone: the platform window is then handed to
  // the main thread to be freed there, since the engine's objects may not be touched elsewhere.
  ~Impl();

  std::string label;
  std::weak_ptr<AppCore> core;
  std::unique_ptr<PlatformWindow> native;  // main thread only, and only while alive
  std::atomic<bool> alive{true};
  std::mutex handlers_mutex;
  std::vector<WindowEventHandler> handlers;
  WebviewHooks hooks;  // set before the window is in the table; main thread only afterwards
};

struct Invocation::Impl {
  std::string command;
  Json args;
  std::string label;  // the calling webview's window
  std::weak_ptr<AppCore> core;
  IpcResponder respond;
  std::atomic<bool> answered{false};
};

// Evaluates a script in the window's webview; from another thread only queued, without waiting for
// the webview (events are delivered this way).
Status post_script(const std::shared_ptr<Window::Impl>& window, std::string script);

// The shell's core plug-ins (event, app, resources).
Plugin event_plugin();
Plugin app_plugin();
Plugin resources_plugin();

// Between a handle and the runtime behind it; private to the shell, as is AppCore itself.
struct AppCoreAccess {
  static const std::shared_ptr<AppCore>& core(const AppHandle& app) { return app.core_; }
  static AppHandle handle(std::shared_ptr<AppCore> core) { return AppHandle(std::move(core)); }
};

inline const std::shared_ptr<AppCore>& core_of(const AppHandle& app) { return AppCoreAccess::core(app); }

class AppCore final : public PlatformEvents, public std::enable_shared_from_this<AppCore> {
 public:
  AppCore(Builder::Parts parts, Context context, std::unique_ptr<Platform> platform);
  ~AppCore() override;

  Platform& platform() { return *platform_; }
  const Context& context() const { return context_; }
  AppHandle handle() { return AppCoreAccess::handle(shared_from_this()); }

  // Creates the configured windows, runs the set-up hook; a failure is fatal (stderr, status 101).
  void start();
  void set_run_handler(RunEventHandler handler) { run_handler_ = std::move(handler); }
  bool restart_pending() const { return restart_pending_; }
  const std::string& executable() const { return executable_; }
  // Releases windows, handlers, plug-ins and workers.
  void shutdown();

  Result<Window> create_window(const WindowConfig& config, WebviewOptions options = {});
  std::shared_ptr<Window::Impl> find_window(std::string_view label) const;

  // Raises an exit request (on the main thread; posted there when called elsewhere).
  void request_exit(std::optional<int> code, bool restart);

  std::shared_ptr<std::any> find_state(std::type_index type) const;
  Router& router() { return router_; }

  EventRegistry& events() { return events_; }
  ResourceTable& resources() { return resources_; }
  bool spawn(std::function<void()> task) { return pool_.spawn(std::move(task)); }
  Status set_menu(Menu menu);

  // PlatformEvents
  bool window_close_requested(const std::string& label) override;
  void window_destroyed(const std::string& label) override;
  void window_event(const std::string& label, WindowEvent::Kind kind) override;
  LocalResponse serve_local(const std::string& path) override;
  void ipc(IpcRequest request, IpcResponder respond) override;
  void menu_activated(const std::string& id) override;
  bool navigation_requested(const std::string& label, const std::string& url) override;
  bool new_window_requested(const std::string& label, const std::string& url) override;
  bool download_requested(const std::string& label, const std::string& url, const std::string& path) override;
  void download_finished(const std::string& label, const std::string& url, const std::string& path,
                         bool success) override;
  MediaAnswer media_requested(const std::string& label, MediaKind kind) override;
  void page_load(const std::string& label, const std::string& url, PageLoad load) override;
  void started_again() override;

 private:
  bool keeps_to_local_pages(std::string_view label) const;
  // Whether a navigation of the window to `url` must not happen because the window keeps to the local
  // pages; an https address is then handed to the system browser.
  bool leaves_local_pages(std::string_view label, const Url& url);
  void deliver_window_event(const std::shared_ptr<Window::Impl>& window, WindowEvent& event);

  // Declared first so that it goes last: windows and closures it queued are released before it.
  std::unique_ptr<Platform> platform_;
  Context context_;
  Builder::Parts parts_;
  std::string executable_;

  mutable std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<Window::Impl>, std::less<>> windows_;

  Router router_;
  EventRegistry events_;
  ResourceTable resources_;
  RunEventHandler run_handler_;
  std::optional<Menu> menu_;
  bool exiting_ = false;
  bool restart_pending_ = false;
  WorkerPool pool_;
};

}  // namespace shell
