#include "updater/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "updater/texts.h"

namespace shell::updater {
namespace {

Error failed(std::string_view why) { return fail(install_failed(why)); }

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// The new file beside the target, removed again unless it was renamed into place.
struct Staged {
  std::string path;
  Fd file;
  bool placed = false;
  ~Staged() {
    if (!path.empty() && !placed) unlink(path.c_str());
  }
};

bool copy_all(int from, int to) {
  std::vector<char> buffer(size_t{1} << 20);
  for (off_t offset = 0;;) {
    ssize_t n = pread(from, buffer.data(), buffer.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    offset += n;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

}  // namespace

Status install_over(int source_fd, const std::string& target, const InstallHooks& hooks) {
  const auto step = [&hooks](InstallStep done) {
    if (hooks.after_step) hooks.after_step(done);
  };
  struct stat old {};
  if (stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
    return failed(program_not_found_at(target));
  }
  const std::string folder = folder_of(target);
  Staged staged;
  std::string name = target + ".update-XXXXXX";
  staged.file.fd = mkostemp(name.data(), O_CLOEXEC);
  if (staged.file.fd < 0) {
    if (errno == EACCES || errno == EPERM || errno == EROFS) {
      return failed(folder_not_writable(folder));
    }
    return failed(program_not_made_in(folder));
  }
  staged.path = name;
  step(InstallStep::created);
  if (!copy_all(source_fd, staged.file.fd)) return failed(kProgramNotWritten);
  step(InstallStep::written);
  if (hooks.check) {
    if (auto checked = hooks.check(staged.file.fd); !checked) return checked;
  }
  step(InstallStep::checked);
  if (fchmod(staged.file.fd, old.st_mode & 07777) != 0) return failed(kModeNotSet);
  step(InstallStep::mode_set);
  if (fsync(staged.file.fd) != 0) return failed(kProgramNotSynced);
  step(InstallStep::synced);
  if (rename(staged.path.c_str(), target.c_str()) != 0) return failed(kProgramNotPlaced);
  staged.placed = true;
  step(InstallStep::renamed);
  // The rename itself reaches the disk only with the folder.
  Fd dir;
  dir.fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd >= 0) fsync(dir.fd);
  step(InstallStep::folder_synced);
  return ok();
}

}  // namespace shell::updater
