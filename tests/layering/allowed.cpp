// What the workspace may use: its own public and private headers, the control window, the model and
// the shell's API.
#include "control/control_window.h"
#include "model/state.h"
#include "navigation_policy.h"
#include "shell/app.h"
#include "shell/url.h"
#include "workspace/open_workspace.h"
