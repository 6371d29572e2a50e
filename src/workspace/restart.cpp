#include "workspace/restart.h"

#include "model/state.h"
#include "workspace/close_guard.h"
#include "workspace_texts.h"

namespace murel {

shell::Status prepare_restart(const shell::AppHandle& app) {
  State& state = app.state<State>();
  // Test and set: of two preparations that overlap, only one reaches the close guard.
  if (state.update_in_progress.exchange(true)) return shell::fail(kUpdateAlreadyRunning);
  if (auto closed = confirm_workspace_close(app); !closed) {
    state.update_in_progress.exchange(false);
    return closed;
  }
  return shell::ok();
}

}  // namespace murel
