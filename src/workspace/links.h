// Sorting of the workspace page's links: the web application's document and export endpoints, and the
// addresses handed to the system browser. Pure tests on a parsed address; safe on any thread.
#pragma once

#include <string_view>

#include "shell/url.h"

namespace murel {

// True for a download path of the web application: same origin, no credentials, one of the listed paths.
bool is_api_download(const shell::Url& url, std::string_view web_origin);

// True for an https address without credentials or port that is either another site's or one of the
// web application's own pages that belong in the browser.
bool is_browser_link(const shell::Url& url, std::string_view web_origin);

}  // namespace murel
