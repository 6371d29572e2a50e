// What the workspace page may do: which navigations proceed, which new windows open, which downloads
// start, and the refusal of every camera or microphone request. Every hook runs on the main thread.
#pragma once

#include <string_view>

#include "shell/app.h"
#include "shell/url.h"

namespace murel {

inline constexpr std::string_view kPageScheme = "murel-desktop";

// True lets the navigation proceed. Links of the page's own scheme are its answers to the shell and
// are never loaded; a close link delivers the answer to the pending close question.
bool handle_navigation(const shell::AppHandle& app, const shell::Url& url);

// A navigation that the engine ended without asking handle_navigation (a redirect to a scheme it does
// not load, a failed load, a lost page): refused as an address that is not the workspace's, with the
// notice to the control window.
void refuse_ended_navigation(const shell::AppHandle& app);

// True opens the address in a plain window (only the web application's downloads); browser links go
// to the system browser instead.
bool handle_new_window(const shell::AppHandle& app, const shell::Url& url);

// A requested download proceeds only from the web application's origin; a finished one is answered
// true.
bool handle_download(std::string_view web_origin, const shell::DownloadEvent& event);

// Every media capture request is denied, with no prompt.
shell::MediaAnswer deny_media_capture(const shell::Window& window, shell::MediaKind kind);

}  // namespace murel
