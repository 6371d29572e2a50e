// A window with one webview, addressed by label: its events, its webview's hooks, cookies and panels.
// Window and webview operations asked on the main thread run at once; asked on any other thread they
// are queued for the main thread in the order sent, and their Status only says whether the message was
// accepted, unless a method says that its caller waits for the answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/result.h"
#include "shell/url.h"

namespace shell {

class Platform;
class Window;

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
// A page load started, finished (also after a failure), or failed: the engine ended it without the
// navigation hook's say (it refused the address, the load failed, or the page's process ended). A
// webview left without its page by a failure goes back to its first page.
enum class PageLoad { started, finished, failed };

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
  // A page load started or finished, with the webview's address, or failed, with the address that
  // failed when the engine tells it.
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

}  // namespace shell
