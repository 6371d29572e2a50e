// Sorting of the workspace page's addresses: the local blank page, the web application's own pages, its
// document and export endpoints, and the addresses handed to the system browser. Pure tests on a parsed
// address; safe on any thread.
#pragma once

#include <string_view>

#include "shell/url.h"

namespace murel {

// True only for the page the shell itself serves: its own scheme on "localhost", no credentials, no
// port, the path "/blank.html". The "http" form of the local origin is not served here, and any
// loopback server could answer for it.
bool is_local_blank_page(const shell::Url& url);

// True for a page the workspace window shows: same origin, no credentials, one of the listed paths.
bool is_workspace_page(const shell::Url& url, std::string_view web_origin);

// True for a download path of the web application: same origin, no credentials, one of the listed paths.
bool is_api_download(const shell::Url& url, std::string_view web_origin);

// True for an https address without credentials or port that is either another site's or one of the
// web application's own pages that belong in the browser.
bool is_browser_link(const shell::Url& url, std::string_view web_origin);

}  // namespace murel
