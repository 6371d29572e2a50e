#include "relaunch.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "shell/posix_handles.h"

namespace shell {
namespace {

std::vector<std::string> own_arguments(const std::string& executable) {
  std::string raw;
  {
    // Closed again before the exec: an open stream would be handed on to the new program.
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    raw.assign(std::istreambuf_iterator<char>(cmdline), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> args;
  for (size_t start = 0; start < raw.size();) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args.emplace_back(raw.substr(start, end - start));
    start = end + 1;
  }
  if (args.empty()) args.push_back(executable);
  return args;
}

// The new program gets standard input, output and error and nothing else: libraries open files
// without close-on-exec (the random device, for one), and each restart would pass more of them on.
void close_on_exec_above_stderr() {
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  // Kernels before 5.11: mark them one by one.
  DirPtr dir(opendir("/proc/self/fd"));
  if (!dir) return;
  const int own = dirfd(dir.get());
  while (dirent* entry = readdir(dir.get())) {
    const int fd = std::atoi(entry->d_name);
    if (fd > 2 && fd != own) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
  }
}

}  // namespace

int relaunch(const std::string& executable) {
  // The path was read at start: an update replaces the file at that path, while /proc/self/exe would
  // still name the program that is running now.
  std::vector<std::string> args = own_arguments(executable);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const char* path = executable.empty() ? "/proc/self/exe" : executable.c_str();
  close_on_exec_above_stderr();
  execv(path, argv.data());
  std::fprintf(stderr, "restart failed: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace shell
