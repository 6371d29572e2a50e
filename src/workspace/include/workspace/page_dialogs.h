// The native alert and confirm panels that answer the dialogs of the pages in every webview.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/app.h"

namespace murel {

inline constexpr std::size_t kPanelMessageLimit = 4000;  // Unicode scalar values

// The first `kPanelMessageLimit` scalar values of a UTF-8 message, as valid UTF-8. Each ill-formed
// sequence counts as one character and is shown as U+FFFD, so any byte string is safe to show.
std::string cut_panel_message(std::string_view message);

// Installs the panels through the given webview (they then serve every webview of the process) and
// records the success in `confirmations_ready`. A failure leaves the flag false. Main thread only.
void install_page_dialogs(const shell::AppHandle& app, const shell::NativeWebview& webview);

}  // namespace murel
