// A program that drives the GTK back end directly, without the portable shell: it serves the pages of
// one folder on the local scheme, answers a few IPC commands and prints what it sees, one line each,
// on standard output for the end-to-end tests to read.
//
//   backend_harness <pages folder> <first page> [--panels]
//
// IPC commands of the test pages:
//   report  {..}        prints "REPORT <label> <body>" and answers null
//   echo    {..}        answers what the back end filled in: label, page_url, origin, command, body
//   reject  {..}        answers status 400 with the JSON string "refused"
//   later   {..}        answers {"later": true} from another thread
//   open    {label,url} opens a second window
//   quit    {code}      ends the loop with that code
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "shell/gtk/gtk_platform.h"
#include "shell/json.h"

namespace {

void say(const std::string& line) {
  std::cout << line << std::endl;  // flushed: the tests read line by line
}

std::string media_type(const std::string& path) {
  static const std::map<std::string, std::string> kTypes{
      {".html", "text/html"}, {".js", "text/javascript"}, {".css", "text/css"}};
  auto dot = path.rfind('.');
  auto it = dot == std::string::npos ? kTypes.end() : kTypes.find(path.substr(dot));
  return it == kTypes.end() ? "application/octet-stream" : it->second;
}

// The harness's own policy for its pages: their scripts, their IPC, nothing else.
constexpr char kPolicy[] = "default-src 'none'; script-src 'self'; style-src 'self'; connect-src ipc:";

class Harness final : public shell::PlatformEvents {
 public:
  Harness(std::string folder, bool panels) : folder_(std::move(folder)), panels_(panels) {}

  int run(const std::string& first_page) {
    platform_ = shell::gtk_platform();
    shell::Context context;
    context.config.identifier = "org.murel.harness";
    if (auto status = platform_->init(context, this); !status) {
      say("INIT_FAILED " + status.error());
      return 2;
    }
    return platform_->run([&] {
      open_window("main", "Harness", "shell://localhost/" + first_page);
      if (panels_) install_panels("main");
      say("READY");
    });
  }

  bool window_close_requested(const std::string& label) override {
    say("CLOSE_REQUESTED " + label);
    return false;
  }

  void window_destroyed(const std::string& label) override {
    say("DESTROYED " + label);
    windows_.erase(label);
    if (windows_.empty()) platform_->quit(0);
  }

  void window_event(const std::string&, shell::WindowEvent::Kind) override {}

  shell::LocalResponse serve_local(const std::string& path) override {
    std::ifstream file(folder_ + path, std::ios::binary);
    if (path.find("..") != std::string::npos || !file) return {404, "text/plain", {}, "not found"};
    std::ostringstream body;
    body << file.rdbuf();
    shell::LocalResponse response{200, media_type(path), {}, body.str()};
    if (response.content_type == "text/html")
      response.headers.emplace_back("Content-Security-Policy", policy(path));
    return response;
  }

  void ipc(shell::IpcRequest request, shell::IpcResponder respond) override {
    shell::Json args = shell::Json::parse(request.body, nullptr, false);
    const std::string& cmd = request.command;
    if (cmd == "report") {
      say("REPORT " + request.webview_label + " " + request.body);
      respond(200, "application/json", "null");
    } else if (cmd == "echo" || cmd.rfind("plugin:", 0) == 0) {
      shell::Json answer{{"label", request.webview_label},
                         {"page_url", request.page_url ? shell::Json(*request.page_url) : shell::Json()},
                         {"origin", request.origin},
                         {"command", request.command},
                         {"body", request.body}};
      respond(200, "application/json", answer.dump());
    } else if (cmd == "reject") {
      respond(400, "application/json", shell::Json("refused").dump());
    } else if (cmd == "later") {
      std::thread([respond] { respond(200, "application/json", R"({"later":true})"); }).detach();
    } else if (cmd == "open" && args.is_object()) {
      open_window(args.value("label", "second"), "Second", args.value("url", ""));
      respond(200, "application/json", "null");
    } else if (cmd == "quit" && args.is_object()) {
      respond(200, "application/json", "null");
      int code = args.value("code", 0);
      platform_->post([this, code] { platform_->quit(code); });
    } else {
      respond(404, "application/json", shell::Json("Command " + cmd + " not found").dump());
    }
  }

  void menu_activated(const std::string& id) override { say("MENU " + id); }
  bool navigation_requested(const std::string&, const std::string&) override { return true; }
  bool new_window_requested(const std::string&, const std::string&) override { return false; }
  bool download_requested(const std::string&, const std::string&, const std::string&) override {
    return false;
  }
  void download_finished(const std::string&, const std::string&, const std::string&, bool) override {}
  shell::MediaAnswer media_requested(const std::string&, shell::MediaKind) override {
    return shell::MediaAnswer::deny;
  }
  void page_load(const std::string&, const std::string&, shell::PageLoad) override {}

 private:
  // The harness's policy, unless the page brings its own in "<page>.csp".
  std::string policy(const std::string& path) const {
    std::ifstream own(folder_ + path + ".csp");
    std::string text;
    return std::getline(own, text) ? text : std::string(kPolicy);
  }

  void open_window(const std::string& label, const std::string& title, const std::string& url) {
    shell::NativeWindowSpec window_spec;
    window_spec.config.label = label;
    window_spec.config.title = title;
    window_spec.config.width = 440;
    window_spec.config.height = 520;
    window_spec.config.min_width = 360;
    window_spec.config.min_height = 420;
    window_spec.url = url;
    // Counts its runs in each document it is given, so pages can tell where and when it ran.
    window_spec.init_scripts = {"window.__initRuns = (window.__initRuns || 0) + 1;"};
    auto window = platform_->create_window(window_spec);
    if (!window) {
      say("WINDOW_FAILED " + window.error());
      return;
    }
    windows_[label] = std::move(window.value());
  }

  void install_panels(const std::string& label) {
    shell::DialogPanels panels{"Murel", "OK", "Cancelar", "Continuar", [](std::string_view message) {
                                 say("PANEL_TEXT " + std::string(message));
                                 return "Mensagem: " + std::string(message);
                               }};
    auto status = platform_->install_dialog_panels(windows_[label]->native(), std::move(panels));
    say(status ? "PANELS_INSTALLED" : "PANELS_FAILED " + status.error());
  }

  std::string folder_;
  bool panels_;
  std::unique_ptr<shell::Platform> platform_;
  std::map<std::string, std::unique_ptr<shell::PlatformWindow>> windows_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <pages folder> <first page> [--panels]\n", argv[0]);
    return 2;
  }
  Harness harness(argv[1], argc > 3 && std::string(argv[3]) == "--panels");
  int code = harness.run(argv[2]);
  say("EXIT " + std::to_string(code));
  return code;
}
