/*
 * Wraps an inner platform and its event sink so that every window gets the observing script, while
 * each event still goes to the inner handler and also prints one line on standard output.
 * ObservingPlatform owns the ObservingEvents and the label-to-window map both share; `init` must
 * run before any event arrives, since it sets the inner handler. Page reports come in as IPC
 * commands under "__observe/" and are answered here without reaching the inner handler. The first
 * load report from the control window runs the probe once per start.
 */
#include "observing_platform.h"

#include <cstdlib>
#include <iostream>
#include <mutex>

#include "observe_script.h"
#include "shell/json.h"

namespace observed {
namespace {

// The static mutex keeps lines from different threads from interleaving, and endl flushes each
// line so a reader of the pipe sees it at once.
void say(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::cout << line << std::endl;
}

std::string flag(bool value) { return value ? "1" : "0"; }

class ObservingEvents final : public shell::PlatformEvents {
 public:
  // Null until ObservingPlatform::init stores the program's own handler here.
  shell::PlatformEvents* inner = nullptr;
  shell::Platform* platform = nullptr;
  std::string probe;
  bool probed = false;
  // Points at the map owned by ObservingPlatform, filled in create_window and pruned in
  // window_destroyed.
  std::map<std::string, shell::PlatformWindow*>* windows = nullptr;
  // The IPC and ANSWER lines; a benchmark of the round trip turns them off so as to time the shell alone.
  bool report_invocations = std::getenv(kQuietInvocationsVariable) == nullptr;

  bool window_close_requested(const std::string& label) override {
    say("CLOSE_REQUESTED " + label);
    return inner->window_close_requested(label);
  }
  void window_destroyed(const std::string& label) override {
    say("DESTROYED " + label);
    // Removing the entry keeps the probe lookup in ipc from reaching a window that no longer
    // exists.
    windows->erase(label);
    inner->window_destroyed(label);
  }
  void window_event(const std::string& label, shell::WindowEvent::Kind kind) override {
    inner->window_event(label, kind);
  }
  // The policy a page is served with, for the cases that compare it with what the engine received.
  shell::LocalResponse serve_local(const std::string& path) override {
    // Each Content-Security-Policy header prints its own line, so a response with two gives two
    // POLICY lines.
    shell::LocalResponse response = inner->serve_local(path);
    for (const auto& [name, value] : response.headers) {
      if (name == "Content-Security-Policy") say("POLICY " + path + " " + value);
    }
    return response;
  }
  void menu_activated(const std::string& id) override { inner->menu_activated(id); }
  void started_again() override {
    say("STARTED_AGAIN");
    inner->started_again();
  }

  bool navigation_requested(const std::string& label, const std::string& url) override {
    // The inner handler decides first, so the line shows the verdict actually returned.
    bool proceed = inner->navigation_requested(label, url);
    say("NAVIGATION " + label + " " + flag(proceed) + " " + url);
    return proceed;
  }
  bool new_window_requested(const std::string& label, const std::string& url) override {
    bool allowed = inner->new_window_requested(label, url);
    say("NEW_WINDOW " + label + " " + flag(allowed) + " " + url);
    return allowed;
  }
  bool download_requested(const std::string& label, const std::string& url,
                          const std::string& path) override {
    bool proceed = inner->download_requested(label, url, path);
    say("DOWNLOAD " + label + " " + flag(proceed) + " " + url + " " + path);
    return proceed;
  }
  void download_finished(const std::string& label, const std::string& url, const std::string& path,
                         bool success) override {
    say("DOWNLOADED " + label + " " + flag(success) + " " + path);
    inner->download_finished(label, url, path, success);
  }
  shell::MediaAnswer media_requested(const std::string& label, shell::MediaKind kind) override {
    shell::MediaAnswer answer = inner->media_requested(label, kind);
    // Both tables are indexed by the enums' integer values, so their order must follow the enum
    // members' order.
    static const char* const kKinds[] = {"camera", "microphone", "camera_and_microphone", "display", "other"};
    static const char* const kAnswers[] = {"grant", "deny", "prompt"};
    say("MEDIA " + label + " " + kKinds[static_cast<int>(kind)] + " " + kAnswers[static_cast<int>(answer)]);
    return answer;
  }
  void page_load(const std::string& label, const std::string& url, shell::PageLoad load) override {
    static const char* const kLoads[] = {" started ", " finished ", " failed "};
    say("LOAD " + label + kLoads[static_cast<int>(load)] + url);
    inner->page_load(label, url, load);
  }

  void ipc(shell::IpcRequest request, shell::IpcResponder respond) override {
    // Copied because `request` is moved into the inner handler further down.
    const std::string label = request.webview_label;
    constexpr std::string_view kObserve = "__observe/";
    if (request.command.starts_with(kObserve)) {
      const std::string report = request.command.substr(kObserve.size());
      say("PAGE " + label + " " + report);
      // Answering before the report is examined lets the page's call complete even when the report
      // triggers nothing.
      respond(200, "application/json", "null");
      auto event = shell::Json::parse(report, nullptr, false);
      // Only an object whose "event" member is "load" counts; other reports, and reports from
      // other windows, just print.
      if (label == "control" && !probe.empty() && !probed && event.is_object() &&
          event.value("event", "") == "load") {
        // Set before the script runs, so a load report arriving later never runs the probe a
        // second time; if the control window is missing from the map, the probe is skipped for
        // good.
        probed = true;
        auto it = windows->find(label);
        if (it != windows->end()) (void)it->second->eval_script(probe);
      }
      return;
    }
    // In quiet mode the responder goes through unwrapped, adding no work to the timed round trip.
    if (!report_invocations) return inner->ipc(std::move(request), std::move(respond));
    const std::string command = request.command;
    say("IPC " + label + " " + command);
    // The wrapper holds its own copies of label and command, and prints ANSWER only when the inner
    // handler responds, which may be later.
    inner->ipc(std::move(request), [respond, label, command](int status, std::string type, std::string body) {
      say("ANSWER " + label + " " + command + " " + std::to_string(status) + " " + body);
      respond(status, std::move(type), std::move(body));
    });
  }
};

class ObservingPlatform final : public shell::Platform {
 public:
  // `events_.inner` is still null here; it is only known once init receives the program's handler.
  ObservingPlatform(std::unique_ptr<shell::Platform> inner, std::string probe) : inner_(std::move(inner)) {
    events_.platform = inner_.get();
    events_.probe = std::move(probe);
    events_.windows = &windows_;
  }

  shell::Status init(const shell::Context& context, shell::PlatformEvents* events) override {
    events_.inner = events;
    // The inner platform sees only the observer, so every event passes through it before reaching
    // the program.
    return inner_->init(context, &events_);
  }
  shell::Result<std::unique_ptr<shell::PlatformWindow>> create_window(
      const shell::NativeWindowSpec& window_spec) override {
    shell::NativeWindowSpec observed = window_spec;
    // A copy is changed, leaving the caller's spec as it was; the observing script runs after the
    // scripts already listed.
    observed.init_scripts.push_back(std::string(kObserveScript));
    auto window = inner_->create_window(observed);
    if (window) {
      // The map holds a pointer owned by the returned window; a second window with the same label
      // replaces the entry.
      windows_[window_spec.config.label] = window->get();
      say("WINDOW " + window_spec.config.label);
    }
    return window;
  }
  bool post(std::function<void()> fn) override { return inner_->post(std::move(fn)); }
  bool on_main_thread() const override { return inner_->on_main_thread(); }
  int run(std::function<void()> ready) override { return inner_->run(std::move(ready)); }
  void quit(int code) override { inner_->quit(code); }
  // The program starts again in this process with the same arguments; the count of restarts travels in
  // the environment, which the new start keeps.
  void quit_for_restart(int code) override {
    const char* before = std::getenv(kRestartsVariable);
    // The count grows by one per restart: unset gives 1, "2" gives 3; overwrite is on so the old
    // value is replaced.
    setenv(kRestartsVariable, std::to_string(before ? std::atoi(before) + 1 : 1).c_str(), 1);
    inner_->quit_for_restart(code);
  }
  shell::Status set_menu(const shell::Menu& menu) override { return inner_->set_menu(menu); }
  std::optional<std::string> parse_accelerator(const std::string& text) override {
    return inner_->parse_accelerator(text);
  }
  shell::Status open_uri(const std::string& url) override { return inner_->open_uri(url); }
  std::shared_ptr<shell::secret::Store> credential_store() override { return inner_->credential_store(); }
  shell::Status install_dialog_panels(const shell::NativeWebview& webview,
                                      shell::DialogPanels panels) override {
    return inner_->install_dialog_panels(webview, std::move(panels));
  }
  void prestart_ephemeral_webview() override { inner_->prestart_ephemeral_webview(); }
  void release_prestarted_webview() override { inner_->release_prestarted_webview(); }

 private:
  std::unique_ptr<shell::Platform> inner_;
  ObservingEvents events_;
  std::map<std::string, shell::PlatformWindow*> windows_;
};

}  // namespace

std::unique_ptr<shell::Platform> observing_platform(std::unique_ptr<shell::Platform> inner,
                                                    std::string probe) {
  return std::make_unique<ObservingPlatform>(std::move(inner), std::move(probe));
}

}  // namespace observed
