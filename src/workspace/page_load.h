// The workspace webview's page-load handler: once an update is ready, every page that finishes
// loading shows the update button again; a load that the engine ended itself is refused with the
// navigation policy's notice.
#pragma once

#include <string>

#include "shell/app.h"

namespace murel {

void on_page_load_finished(const shell::AppHandle& app, const shell::Window& webview, const std::string& url,
                           shell::PageLoad load);

}  // namespace murel
