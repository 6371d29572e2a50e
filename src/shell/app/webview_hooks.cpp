// The page hooks of the webviews: what the back end reports, handed to the hooks of the window it
// belongs to. Anything a hook throws, or an address the URL parser refuses, takes the safe answer.
#include "app_core.h"

namespace shell {
namespace {

// Runs `fn` and returns its result, or `fallback` when it throws anything at all, so an exception
// from a hook never leaves these methods.
template <class R, class F>
R guarded_hook(R fallback, F&& fn) {
  try {
    return fn();
  } catch (...) {
    return fallback;
  }
}

}  // namespace

// Order of refusals: an unknown label, a URL the parser rejects, then one for which
// leaves_local_pages holds. Only after these does a hook decide; with no navigation hook the
// answer is to allow, and a hook that throws counts as a refusal.
bool AppCore::navigation_requested(const std::string& label, const std::string& url) {
  auto window = find_window(label);
  if (!window) return false;
  auto parsed = Url::parse(url);
  if (!parsed) return false;
  if (leaves_local_pages(label, *parsed)) return false;
  if (!window->hooks.navigation) return true;
  return guarded_hook(false, [&] { return window->hooks.navigation(*parsed); });
}

bool AppCore::new_window_requested(const std::string& label, const std::string& url) {
  auto window = find_window(label);
  if (!window) return false;
  auto parsed = Url::parse(url);
  // Unlike navigation, a missing new_window hook means refusal, so no window opens unless a hook
  // agrees.
  if (!parsed || leaves_local_pages(label, *parsed) || !window->hooks.new_window) return false;
  return guarded_hook(false, [&] { return window->hooks.new_window(*parsed); });
}

bool AppCore::download_requested(const std::string& label, const std::string& url, const std::string& path) {
  auto window = find_window(label);
  if (!window) return false;
  // Here the URL is only checked for parsing; leaves_local_pages is not consulted, and with no
  // download hook the download goes ahead.
  if (!Url::parse(url)) return false;
  if (!window->hooks.download) return true;
  DownloadEvent event{.kind = DownloadEvent::Kind::requested, .url = url, .path = path, .success = false};
  return guarded_hook(false, [&] { return window->hooks.download(Window(window), event); });
}

void AppCore::download_finished(const std::string& label, const std::string& url, const std::string& path,
                                bool success) {
  auto window = find_window(label);
  // The hook's answer is discarded. The `false` fallback exists only because guarded_hook needs a
  // value to return.
  if (!window || !window->hooks.download) return;
  DownloadEvent event{.kind = DownloadEvent::Kind::finished, .url = url, .path = path, .success = success};
  (void)guarded_hook(false, [&] { return window->hooks.download(Window(window), event); });
}

MediaAnswer AppCore::media_requested(const std::string& label, MediaKind kind) {
  auto window = find_window(label);
  // Media capture is denied by default: when there is no window, no hook, or the hook throws.
  if (!window || !window->hooks.media_capture) return MediaAnswer::deny;
  return guarded_hook(MediaAnswer::deny, [&] { return window->hooks.media_capture(Window(window), kind); });
}

void AppCore::page_load(const std::string& label, const std::string& url, PageLoad load) {
  auto window = find_window(label);
  if (!window || !window->hooks.page_load) return;
  // The hook returns nothing, so the lambda returns a dummy 0 to give guarded_hook a value type.
  guarded_hook(0, [&] {
    window->hooks.page_load(Window(window), url, load);
    return 0;
  });
}

}  // namespace shell
