// Puts a new program in place of an executable atomically: the bytes are written to a new file beside
// it, checked, given the old file's mode, synced and renamed over it, and the folder is synced. At every
// moment the path names either the old program or the new one, complete.
#pragma once

#include <functional>
#include <string>

#include "shell/result.h"

namespace shell::updater {

enum class InstallStep { created, written, checked, mode_set, synced, renamed, folder_synced };

struct InstallHooks {
  // Checks the copy beside the target (given its descriptor) before it is put in place.
  std::function<Status(int fd)> check;
  // Called after every step; tests stop the process there to see what a crash would leave.
  std::function<void(InstallStep)> after_step;
};

// Replaces `target` by the bytes of `source_fd` (read from its start).
Status install_over(int source_fd, const std::string& target, const InstallHooks& hooks);

}  // namespace shell::updater
