// The workspace's web process, started while the control page loads when a session is stored, so that
// the workspace that restore_session opens need not wait for a process to start. The look at the
// credential store sends nothing anywhere, and the prestarted webview loads no page; the first session
// check that does not open the workspace lets the process go.
#pragma once

#include "shell/app.h"

namespace murel {

// Managed by start-up; main thread only.
struct WorkspacePrestart {
  bool looked = false;  // the look at the credential store has ended
  bool ended = false;   // a session check has ended: no prestart from now on
};

// Start-up: looks on a worker whether a token is stored, and when one is, starts the workspace's web
// process (unless a session check has ended meanwhile).
void prestart_workspace_if_stored(const shell::AppHandle& app);

// The end of a session check: a prestarted process that no workspace took goes, and none starts later.
void end_workspace_prestart(const shell::AppHandle& app);

}  // namespace murel
