// Puts a new program in place of an executable atomically: the bytes are written to a file beside it
// that has no name yet, checked, given the old file's mode and synced; only then is it given a name and
// renamed over the executable, and the folder is synced. At every moment the path names either the old
// program or the new one, complete, and nothing else of the install stands in the folder.
//
// Where the folder's filesystem cannot make unnamed files, the copy is staged under a name of its own
// ("<program>.update-XXXXXX"); a copy that an interrupted install left there is removed by the next
// install and by sweep_staged. A running install holds a lock on its copy, so a sweep never takes it.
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
  // Stages the copy under a name from the start, as on a filesystem without unnamed files (tests).
  bool named_staging = false;
};

// Replaces `target` by the bytes of `source_fd` (read from its start).
Status install_over(int source_fd, const std::string& target, const InstallHooks& hooks);

// Whether a new program can be put in place of `target` now: the checks and the first step of
// install_over, tried and undone. Fails with the text install_over would fail with.
Status can_install_over(const std::string& target);

// Removes the staged copies of `target` that interrupted installs left beside it.
void sweep_staged(const std::string& target);

}  // namespace shell::updater
