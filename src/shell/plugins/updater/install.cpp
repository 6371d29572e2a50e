#include "updater/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace shell::updater {
namespace {

Error failed(const std::string& why) { return fail("Não foi possível instalar a atualização: " + why); }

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
    return failed("o programa em uso não foi encontrado em " + target + ".");
  }
  const std::string folder = folder_of(target);
  Staged staged;
  std::string name = target + ".update-XXXXXX";
  staged.file.fd = mkostemp(name.data(), O_CLOEXEC);
  if (staged.file.fd < 0) {
    if (errno == EACCES || errno == EPERM || errno == EROFS) {
      return failed("a pasta " + folder + " não permite gravar o novo programa.");
    }
    return failed("não foi possível criar o novo programa em " + folder + ".");
  }
  staged.path = name;
  step(InstallStep::created);
  if (!copy_all(source_fd, staged.file.fd)) return failed("não foi possível gravar o novo programa.");
  step(InstallStep::written);
  if (hooks.check) {
    if (auto checked = hooks.check(staged.file.fd); !checked) return checked;
  }
  step(InstallStep::checked);
  if (fchmod(staged.file.fd, old.st_mode & 07777) != 0)
    return failed("não foi possível dar o modo do programa.");
  step(InstallStep::mode_set);
  if (fsync(staged.file.fd) != 0) return failed("não foi possível gravar o novo programa no disco.");
  step(InstallStep::synced);
  if (rename(staged.path.c_str(), target.c_str()) != 0)
    return failed("não foi possível pôr o novo programa no lugar.");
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
