// Owning handles for the POSIX resources the shell opens itself: a directory stream and a file
// descriptor, each closed when its owner goes out of scope.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <memory>

namespace shell {

struct DirCloser {
  void operator()(DIR* dir) const noexcept { closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// One descriptor, -1 while it holds none.
struct Fd {
  int fd = -1;
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace shell
