#include "relaunch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace shell {

int relaunch(const std::string& executable) {
  // The path was read at start: an update replaces the file at that path, while /proc/self/exe would
  // still name the program that is running now.
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (size_t start = 0; start < raw.size();) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args.emplace_back(raw.substr(start, end - start));
    start = end + 1;
  }
  if (args.empty()) args.push_back(executable);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const char* path = executable.empty() ? "/proc/self/exe" : executable.c_str();
  execv(path, argv.data());
  std::fprintf(stderr, "restart failed: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace shell
