#include "updater/install.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

#include "shell/posix_handles.h"
#include "updater/texts.h"

namespace shell::updater {
namespace {

Error failed(std::string_view why) { return fail(install_failed(why)); }

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string_view name_of(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Staged copies are named "<program>.update-" and six letters or digits, as mkostemp names them.
constexpr std::string_view kStagedMark = ".update-";
constexpr size_t kSuffixLength = 6;

std::string staged_template(const std::string& target) {
  return target + std::string(kStagedMark) + "XXXXXX";
}

bool is_staged_name(std::string_view name, std::string_view program) {
  if (name.size() != program.size() + kStagedMark.size() + kSuffixLength) return false;
  if (!name.starts_with(program) || name.substr(program.size(), kStagedMark.size()) != kStagedMark)
    return false;
  const std::string_view suffix = name.substr(name.size() - kSuffixLength);
  return std::all_of(suffix.begin(), suffix.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// A free name for the staged copy, filled in the way mkostemp fills its template.
std::string staged_name(const std::string& target) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[kSuffixLength] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    for (size_t i = 0; i < kSuffixLength; ++i) random[i] = static_cast<unsigned char>(getpid() >> i);
  }
  std::string name = staged_template(target);
  for (size_t i = 0; i < kSuffixLength; ++i)
    name[name.size() - kSuffixLength + i] = kLetters[random[i] % kLetters.size()];
  return name;
}

// The new file beside the target: unnamed until it is put in place, or named from the start where the
// filesystem cannot make unnamed files. A named copy is removed again unless it was renamed into place.
struct Staged {
  Fd file;
  std::string path;  // its name, once it has one
  bool placed = false;
  ~Staged() {
    if (!path.empty() && !placed) unlink(path.c_str());
  }
};

Error cannot_stage(int error, const std::string& folder) {
  if (error == EACCES || error == EPERM || error == EROFS) return failed(folder_not_writable(folder));
  return failed(program_not_made_in(folder));
}

// The first step of an install: a new file in the target's folder.
Status stage_beside(const std::string& target, bool named, Staged& staged) {
  const std::string folder = folder_of(target);
  if (!named) {
    staged.file.fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // EOPNOTSUPP: the filesystem has no unnamed files; EISDIR: the kernel has none.
    if (staged.file.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR) return cannot_stage(errno, folder);
  }
  if (staged.file.fd < 0) {
    std::string name = staged_template(target);
    staged.file.fd = mkostemp(name.data(), O_CLOEXEC);
    if (staged.file.fd < 0) return cannot_stage(errno, folder);
    staged.path = std::move(name);
  }
  // Held until the copy is closed: a sweep leaves the copy of a running install alone.
  (void)flock(staged.file.fd, LOCK_EX | LOCK_NB);
  return ok();
}

// Links an unnamed copy into the folder under a free staged name.
Status give_name(Staged& staged, const std::string& target) {
  if (!staged.path.empty()) return ok();
  const std::string self = "/proc/self/fd/" + std::to_string(staged.file.fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = staged_name(target);
    int linked = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    // Without /proc, the descriptor itself (this needs the privilege to open files by descriptor).
    if (linked != 0 && errno == ENOENT)
      linked = linkat(staged.file.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    if (linked == 0) {
      staged.path = std::move(name);
      return ok();
    }
    if (errno != EEXIST) break;
  }
  return failed(kProgramNotPlaced);
}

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

Result<struct stat> program_at(const std::string& target) {
  struct stat old {};
  if (stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return failed(program_not_found_at(target));
  return old;
}

}  // namespace

void sweep_staged(const std::string& target) {
  DirPtr dir(opendir(folder_of(target).c_str()));
  if (!dir) return;
  const std::string_view program = name_of(target);
  const int dir_fd = dirfd(dir.get());
  while (const dirent* entry = readdir(dir.get())) {
    if (!is_staged_name(entry->d_name, program)) continue;
    Fd copy;
    copy.fd = openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (copy.fd < 0 || fstat(copy.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
      continue;
    // Locked: its install still runs.
    if (flock(copy.fd, LOCK_EX | LOCK_NB) != 0) continue;
    unlinkat(dir_fd, entry->d_name, 0);
  }
}

Status can_install_over(const std::string& target) {
  if (auto old = program_at(target); !old) return std::move(old).take_error();
  Staged staged;
  return stage_beside(target, false, staged);  // and dropped again at once
}

Status install_over(int source_fd, const std::string& target, const InstallHooks& hooks) {
  const auto step = [&hooks](InstallStep done) {
    if (hooks.after_step) hooks.after_step(done);
  };
  auto old = program_at(target);
  if (!old) return std::move(old).take_error();
  sweep_staged(target);
  Staged staged;
  if (auto made = stage_beside(target, hooks.named_staging, staged); !made) return made;
  step(InstallStep::created);
  if (!copy_all(source_fd, staged.file.fd)) return failed(kProgramNotWritten);
  step(InstallStep::written);
  if (hooks.check) {
    if (auto checked = hooks.check(staged.file.fd); !checked) return checked;
  }
  step(InstallStep::checked);
  if (fchmod(staged.file.fd, old->st_mode & 07777) != 0) return failed(kModeNotSet);
  step(InstallStep::mode_set);
  if (fsync(staged.file.fd) != 0) return failed(kProgramNotSynced);
  step(InstallStep::synced);
  // The copy gets a name only now, complete and checked, and keeps it only until the rename.
  if (auto named = give_name(staged, target); !named) return named;
  if (rename(staged.path.c_str(), target.c_str()) != 0) return failed(kProgramNotPlaced);
  staged.placed = true;
  step(InstallStep::renamed);
  // The rename itself reaches the disk only with the folder.
  Fd dir;
  dir.fd = open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd >= 0) fsync(dir.fd);
  step(InstallStep::folder_synced);
  return ok();
}

}  // namespace shell::updater
