#include "workspace/restart.h"

#include "model/state.h"
#include "shell/updater/updater.h"
#include "workspace/close_guard.h"
#include "workspace_texts.h"

namespace murel {

shell::Status prepare_restart(const shell::AppHandle& app) {
  State& state = app.state<State>();
  // Test and set: of two preparations that overlap, only one reaches the close guard.
  if (state.update_in_progress.exchange(true)) return shell::fail(kUpdateAlreadyRunning);
  // A program that cannot be replaced fails here, before the page is asked to let its work go.
  shell::Status prepared = shell::updater::check_install_place(app);
  if (prepared) prepared = confirm_workspace_close(app);
  if (!prepared) state.update_in_progress.exchange(false);
  return prepared;
}

}  // namespace murel
