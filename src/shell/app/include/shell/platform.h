// What a platform back end implements for the shell (GTK + WebKitGTK, or the in-memory test back end).
// Unless marked otherwise, every call happens on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/http.h"
#include "shell/result.h"
#include "shell/secret/credential_store.h"

namespace shell {

// A request to the local application origin, answered at once. A back end answers its IPC requests in
// the same form.
struct LocalResponse {
  int status = 200;
  std::string content_type;
  http::Headers headers;
  std::string body;
};

// A request to the IPC endpoint "ipc://localhost/<command>" (POST; the arguments as JSON text).
struct IpcRequest {
  std::string webview_label;            // the label of the webview that sent it (empty when unknown)
  std::optional<std::string> page_url;  // the address that webview showed, when it could be read
  std::string command;                  // percent-decoded path without the leading "/"
  std::string origin;                   // the Origin header, when present
  std::string body;                     // the arguments as JSON text; empty means none
  // Why the arguments could not be taken (then `body` is empty and the invocation is refused).
  enum class BodyFault { none, too_large, malformed } body_fault = BodyFault::none;
};

// The most argument text one invocation may carry; a back end stops reading beyond it.
inline constexpr size_t kIpcBodyLimit = size_t{1} << 20;

// Whether the request comes from a page of the local application origin: the address its webview shows
// and, when the request carries one, its Origin header. Only such a page can be allowed any command, so
// a back end reads the arguments of no other.
bool ipc_from_local_page(const IpcRequest& request);

// The answer to one IPC request. May be called on any thread, exactly once; the back end finishes the
// request on the main thread.
using IpcResponder = std::function<void(int status, std::string content_type, std::string body)>;

// What the back end calls on the portable shell. All on the main thread.
class PlatformEvents {
 public:
  virtual ~PlatformEvents() = default;
  // A close request on the window: true keeps it open.
  virtual bool window_close_requested(const std::string& label) = 0;
  virtual void window_destroyed(const std::string& label) = 0;
  virtual void window_event(const std::string& label, WindowEvent::Kind kind) = 0;
  virtual LocalResponse serve_local(const std::string& path) = 0;
  virtual void ipc(IpcRequest request, IpcResponder respond) = 0;
  virtual void menu_activated(const std::string& id) = 0;

  // The webview's page hooks, by the label of the webview's window (windows a page opened report
  // under the label of their opener). Addresses are as the engine gives them.
  // A navigation of the main frame: true lets it proceed.
  virtual bool navigation_requested(const std::string& label, const std::string& url) = 0;
  // A page asks for a new window showing `url`: true opens a plain window for it.
  virtual bool new_window_requested(const std::string& label, const std::string& url) = 0;
  // A download is about to be written to `path`: true lets it go on.
  virtual bool download_requested(const std::string& label, const std::string& url,
                                  const std::string& path) = 0;
  virtual void download_finished(const std::string& label, const std::string& url, const std::string& path,
                                 bool success) = 0;
  virtual MediaAnswer media_requested(const std::string& label, MediaKind kind) = 0;
  virtual void page_load(const std::string& label, const std::string& url, PageLoad load) = 0;

  // The program was started again while this instance runs; the new start has ended.
  virtual void started_again() {}
};

struct NativeWindowSpec {
  WindowConfig config;
  std::string url;                        // absolute address of the first page
  std::vector<std::string> init_scripts;  // main frame, document start
};

class PlatformWindow {
 public:
  virtual ~PlatformWindow() = default;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void unminimize() = 0;
  virtual void focus() = 0;
  // Destroys the window without a close request; the back end then reports window_destroyed (it may do
  // so from inside this call). After window_destroyed the shell calls nothing on the object but its
  // destructor, which may come later.
  virtual void destroy() = 0;
  virtual Status eval_script(const std::string& script) = 0;
  virtual Result<std::string> current_url() = 0;
  virtual Status navigate(const std::string& url) = 0;
  // Hands the cookie to the webview's cookie store and calls `stored` on the main thread once the
  // store has taken or refused it (not at all when this fails at once). A later navigate waits until
  // the store has answered, and is dropped when it refused the cookie.
  virtual Status set_cookie(const Cookie& cookie, std::function<void(Status)> stored) = 0;
  virtual NativeWebview native() = 0;
};

// The exit status of a start that cannot go on (no window could be made, the set-up hook failed, the
// back end could not run its loop, the program's own assembly failed); the reason goes to standard
// error as one line.
inline constexpr int kFatalStartStatus = 101;

class Platform {
 public:
  virtual ~Platform() = default;
  // Called once, before any window, with the application identifier and the shell's event sink.
  virtual Status init(const Context& context, PlatformEvents* events) = 0;
  virtual Result<std::unique_ptr<PlatformWindow>> create_window(const NativeWindowSpec& window_spec) = 0;
  // Any thread: runs `fn` on the main thread later, in the order posted. False when the loop is gone.
  virtual bool post(std::function<void()> fn) = 0;
  // Any thread.
  virtual bool on_main_thread() const = 0;
  // Runs the loop until quit(), calling `ready` once it runs. Returns the exit code; when the loop
  // cannot run at all, kFatalStartStatus after one line on standard error. The test back end calls
  // `ready` and returns at once.
  virtual int run(std::function<void()> ready) = 0;
  virtual void quit(int code) = 0;
  // Ends the loop like quit(code) for a restart: once run() has returned, the shell starts the program
  // again. Back ends that need nothing special keep this default.
  virtual void quit_for_restart(int code) { quit(code); }
  virtual Status set_menu(const Menu& menu) = 0;
  // Parses an accelerator of the "CmdOrCtrl+Q" form; std::nullopt when it cannot.
  virtual std::optional<std::string> parse_accelerator(const std::string& text) = 0;
  // Opens the address with the system's URL opener and waits for its result.
  virtual Status open_uri(const std::string& url) = 0;
  virtual Status install_dialog_panels(const NativeWebview& webview, DialogPanels panels) = 0;
  // Starts the web process that the next window with ephemeral website data takes for its webview,
  // loading nothing, so that the window's first page need not wait for a process to start; it waits
  // until that window takes it or release_prestarted_webview() lets it go. Back ends without such a
  // process keep these defaults.
  virtual void prestart_ephemeral_webview() {}
  virtual void release_prestarted_webview() {}
  // Any thread: the system credential store, the back end's choice.
  virtual std::shared_ptr<secret::Store> credential_store() = 0;
};

}  // namespace shell
