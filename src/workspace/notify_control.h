// Notices from the workspace side to the control page, which writes them into its error line.
#pragma once

#include <string_view>

#include "shell/app.h"
#include "shell/result.h"

namespace murel {

inline constexpr std::string_view kWorkspaceAccessEvent = "workspace-access";

// Sends `text` as the JSON string payload of the event `workspace-access` to every webview labelled
// `control`. With no control window, or no listener yet, nothing is delivered and it succeeds.
shell::Status notify_control(const shell::AppHandle& app, std::string_view text);

}  // namespace murel
