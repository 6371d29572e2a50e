#include "downloads.h"

#include <glib/gstdio.h>

#include <string>

#include "c_boundary.h"
#include "page_hooks.h"
#include "shell/download_path.h"
#include "shell/glib/handle.h"

namespace shell::gtk {
namespace {

constexpr char kDownloadKey[] = "shell-download";

struct DownloadTarget {
  std::string label;
  std::shared_ptr<Host> host;
  std::string url;
  std::string path;  // where it is written, once decided
  bool allowed = false;
  bool failed = false;
};

std::string download_dir() {
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (special && *special) return special;
  glib::GCharPtr fallback(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
  return fallback.get();
}

// The proposed destination is the download folder and the suggested name; when a file stands there
// already, a free name beside it is taken, because the engine deletes the file at the destination of
// a download that fails.
gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer data) {
  auto* target = static_cast<DownloadTarget*>(data);
  const bool decided = guarded(false, [&] {
    PlatformEvents* events = target->host->sink();
    if (!events) return false;
    const std::string dir = download_dir();
    const std::string name = safe_download_name(suggested ? suggested : "");
    if (!events->download_requested(target->label, target->url, dir + "/" + name)) return false;
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return false;
    auto reserved = reserve_download_path(dir, name);
    if (!reserved) return false;
    // No error asked for: an absolute path that cannot become a URI just refuses the download.
    glib::GCharPtr uri(g_filename_to_uri(reserved->c_str(), nullptr, nullptr));
    if (!uri) {
      g_remove(reserved->c_str());
      return false;
    }
    target->path = *reserved;
    target->allowed = true;
    // The reserved file is empty and ours: the download may replace it, and nothing else.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
    return true;
  });
  if (!decided) webkit_download_cancel(download);
  return TRUE;
}

// The error is the signal's own; its reason is not reported, only that the download failed.
void on_failed(WebKitDownload* /*download*/, GError* /*error*/, gpointer data) {
  static_cast<DownloadTarget*>(data)->failed = true;
}

void on_finished(WebKitDownload* /*download*/, gpointer data) {
  auto* target = static_cast<DownloadTarget*>(data);
  if (!target->allowed) return;
  guarded([&] {
    if (PlatformEvents* events = target->host->sink()) {
      events->download_finished(target->label, target->url, target->path, !target->failed);
    }
  });
}

void on_download_started(WebKitWebContext* /*context*/, WebKitDownload* download, gpointer data) {
  const auto& host = *static_cast<std::shared_ptr<Host>*>(data);
  guarded([&] {
    const char* label = page_hook_label(webkit_download_get_web_view(download));
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!label || !uri) {
      webkit_download_cancel(download);
      return;
    }
    auto owned = std::make_unique<DownloadTarget>();
    owned->label = label;
    owned->host = host;
    owned->url = uri;
    DownloadTarget* target = owned.get();
    g_object_set_data_full(G_OBJECT(download), kDownloadKey, glib::to_user_data(std::move(owned)),
                           &glib::free_user_data_notify<DownloadTarget>);
    g_signal_connect(download, "decide-destination", G_CALLBACK(&on_decide_destination), target);
    g_signal_connect(download, "failed", G_CALLBACK(&on_failed), target);
    g_signal_connect(download, "finished", G_CALLBACK(&on_finished), target);
  });
}

}  // namespace

void connect_downloads(WebKitWebContext* context, std::shared_ptr<Host> host) {
  g_signal_connect_data(context, "download-started", G_CALLBACK(&on_download_started),
                        glib::to_user_data(std::make_unique<std::shared_ptr<Host>>(std::move(host))),
                        &glib::free_user_data<std::shared_ptr<Host>>, GConnectFlags(0));
}

}  // namespace shell::gtk
