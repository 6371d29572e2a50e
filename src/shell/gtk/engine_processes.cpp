#include "engine_processes.h"

#include <dirent.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "shell/posix_handles.h"

namespace shell::gtk {
namespace {

// The engine names its helper executables WebKitWebProcess, WebKitNetworkProcess, ...
constexpr std::string_view kEnginePrefix = "WebKit";

// The children of this process; only those whose command name begins with the engine's prefix when
// `engine_only`.
std::vector<pid_t> own_children(bool engine_only) {
  std::vector<pid_t> children;
  DirPtr proc(opendir("/proc"));
  if (!proc) return children;
  const pid_t self = getpid();
  while (dirent* entry = readdir(proc.get())) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "<pid> (<command name>) <state> <parent> ...": the name may hold spaces and parentheses.
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    const std::string_view name(line.data() + open + 1, close - open - 1);
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2) continue;
    if (parent != self) continue;
    if (!engine_only || name.substr(0, kEnginePrefix.size()) == kEnginePrefix) children.push_back(pid);
  }
  return children;
}

// Reaps those that have ended; the others stay in the list.
void reap(std::vector<pid_t>& children) {
  std::erase_if(children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

void end_engine_processes(std::chrono::milliseconds grace, std::chrono::milliseconds killed_grace) {
  std::vector<pid_t> children = own_children(true);
  for (auto [signal, wait] : {std::pair{SIGTERM, grace}, std::pair{SIGKILL, killed_grace}}) {
    for (pid_t pid : children) kill(pid, signal);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    reap(children);
    while (!children.empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      reap(children);
    }
  }
}

void end_inherited_processes() {
  // Zombies first; a program that started afresh has no children at all, and learns it here in one call.
  pid_t pid = 0;
  do pid = waitpid(-1, nullptr, WNOHANG);
  while (pid > 0);
  if (pid != 0) return;
  // Children that still run were handed on by the program this one replaced: its engine processes
  // (one the restart did not reach, or one its ending killed) are of no use to this start, and
  // whatever else it launched is reaped once it ends.
  end_engine_processes(std::chrono::milliseconds(500), std::chrono::seconds(3));
  for (pid_t child : own_children(false))
    g_child_watch_add(
        child, [](GPid, gint, gpointer) {}, nullptr);
}

}  // namespace shell::gtk
