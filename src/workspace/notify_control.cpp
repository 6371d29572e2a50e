/*
 * Emits the text as a JSON string to the control window and returns the emit's status.
 */
#include "notify_control.h"

#include <string>

#include "model/labels.h"
#include "shell/json.h"

namespace murel {

shell::Status notify_control(const shell::AppHandle& app, std::string_view text) {
  return app.emit_to(kControlLabel, kWorkspaceAccessEvent, shell::Json(std::string(text)));
}

}  // namespace murel
