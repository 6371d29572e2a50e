/*
 * Registers the "updater" plugin with four commands that share one Shared of settings and an HTTP
 * client. check fetches the feed on a worker, keeps a newer release as an Update resource and
 * answers with its rid. download fetches and verifies that release into a Downloaded resource tied
 * to the rid. install replaces the program with a Downloaded that belongs to the given update,
 * verifying the staged copy again, and download_and_install does both in one call. Each command
 * reads its arguments on the calling thread and does its network and file work in app.spawn.
 */
#include <glib.h>

#include <atomic>
#include <memory>
#include <utility>

#include "app_core.h"
#include "channel.h"
#include "shell/updater/updater.h"
#include "updater/download.h"
#include "updater/feed.h"
#include "updater/install.h"
#include "updater/release.h"
#include "updater/settings.h"
#include "updater/texts.h"

namespace shell::updater {
namespace {

// Used when the page passes no timeout, or passes null.
constexpr std::chrono::milliseconds kDefaultCheckTimeout{30000};

// An update found by check, held for the page. Releasing it stops a download that runs for it.
struct Update {
  Release release;
  // Shared, so a download worker keeps the flag after the Update itself is released; the
  // destructor sets it, which is how closing the resource stops a running download.
  std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
  // Set with exchange by download_update, so a second download of the same update is refused while
  // one runs.
  std::atomic<bool> downloading{false};
  ~Update() { *cancelled = true; }
};

// A verified download of one update.
struct Downloaded {
  // The rid of the Update this file was downloaded for; install_download refuses a Downloaded
  // whose rid differs.
  uint32_t update_rid = 0;
  Release release;
  std::shared_ptr<DownloadedFile> file;
};

// Each command lambda and each worker holds a shared_ptr to it, so settings and client outlive the
// call that started the work.
struct Shared {
  UpdaterSettings settings;
  http::Client client;
};

// The release checked over the open file: signed with the key, for its version and this build's file.
Status verify(const UpdaterSettings& settings, const Release& release, int fd) {
  // The expected file name is built from the configured form, the feed's version text, the target
  // and this build's architecture, and is passed to verify_release with the key.
  const std::string file =
      release_file_name(settings.release_file, release.version_text, kTarget, build_arch());
  return verify_release(settings.key, release, file, fd);
}

// Whether the program's folder takes a new program now.
Status install_place(const std::string& executable) {
  // An empty path fails without any filesystem access; otherwise the staging step of install_over
  // is tried and undone.
  if (executable.empty()) return fail(kProgramUnknown);
  return can_install_over(executable);
}

Error unknown_update() { return fail(kUnknownUpdate); }

Result<std::string> fetch_feed(const Shared& shared, std::chrono::milliseconds timeout) {
  http::Request request;
  request.url = feed_url(shared.settings.endpoint, kTarget, build_arch());
  const auto failed = [](std::string_view why) { return fail(fetch_failed(why)); };
  auto response = shared.client.send(request, http::RequestLimits{.total_timeout = timeout});
  if (!response) return failed(request_failure(response.error()));
  // Any status outside 200 to 299 fails with the status in the text, and no body is read.
  if (response->status() < 200 || response->status() > 299) {
    return failed(server_answered(response->status()));
  }
  std::string body;
  while (true) {
    auto chunk = response->next_chunk();
    if (!chunk) return failed(request_failure(chunk.error()));
    // An empty next chunk marks the end of the body.
    if (!*chunk) break;
    // The limit is checked before appending. For example, 60 KiB already read plus an 8 KiB chunk
    // exceeds 64 KiB and fails.
    if (body.size() + (*chunk)->size() > kFeedSizeLimit) return failed(kFeedTooLarge);
    body += **chunk;
  }
  return body;
}

void check(const std::shared_ptr<Shared>& shared, Invocation& invocation) {
  // Absent or null: the default; otherwise from 1 ms to one hour.
  auto given =
      invocation.arg<std::optional<double>>("timeout", [](double ms) { return ms >= 1 && ms <= 3'600'000; });
  if (!given) return invocation.reject(given.error());
  // A fractional value is truncated, so 1500.7 becomes 1500 ms.
  const std::chrono::milliseconds timeout =
      *given ? std::chrono::milliseconds(static_cast<int64_t>(**given)) : kDefaultCheckTimeout;
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  app->spawn([shared, invocation, app = *app, timeout] {
    auto body = fetch_feed(*shared, timeout);
    if (!body) return invocation.reject(body.error());
    auto release = newer_release(*body, shared->settings.current);
    if (!release) return invocation.reject(release.error());
    // No newer release resolves the page's call with null.
    if (!*release) return invocation.resolve(nullptr);
    auto update = std::make_shared<Update>();
    update->release = std::move(**release);
    OrderedJson answer;
    // A placeholder that fixes "rid" as the first key of the ordered object; the real id is set
    // once the resource exists.
    answer["rid"] = 0;
    answer["currentVersion"] = shared->settings.current.to_string();
    answer["version"] = update->release.version_text;
    // Absent optional texts are sent as JSON null rather than as empty strings.
    answer["date"] = update->release.pub_date.empty() ? Json() : Json(update->release.pub_date);
    answer["body"] = update->release.notes.empty() ? Json() : Json(update->release.notes);
    answer["rid"] = app.add_resource(std::move(update));
    invocation.resolve(answer);
  });
}

// Downloads and verifies the update `rid`, reporting progress to the channel.
Result<uint32_t> download_update(const Shared& shared, const AppHandle& app, uint32_t rid,
                                 const Channel& channel) {
  auto update = app.resource<Update>(rid);
  if (!update) return unknown_update();
  // A program that cannot be replaced is not worth the download.
  if (auto place = install_place(shared.settings.executable); !place) return std::move(place).take_error();
  // exchange returns the previous value, so true means another download of this update is already
  // running.
  if (update->downloading.exchange(true)) return fail(kDownloadRunning);
  // The release and flag are copied out so that the download needs no strong reference to the
  // Update.
  Release release = update->release;
  auto cancelled = update->cancelled;
  // The worker keeps the flag, not the update, so that a close of the update reaches its destructor.
  struct Done {
    std::weak_ptr<Update> update;
    ~Done() {
      if (auto held = update.lock()) held->downloading = false;
    }
  } done{update};
  // From here, Done's weak_ptr is the only reference this function holds; its destructor clears
  // downloading on every return, unless the update was closed meanwhile.
  update.reset();

  DownloadEvents events;
  // Progress that cannot reach the page does not stop the download.
  events.started = [&channel](std::optional<uint64_t> total) {
    Json data = Json::object();
    data["contentLength"] = total ? Json(*total) : Json();
    (void)channel.send(Json{{"event", "Started"}, {"data", data}});
  };
  events.progress = [&channel](size_t chunk) {
    (void)channel.send(Json{{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
  };
  events.finished = [&channel] { (void)channel.send(Json{{"event", "Finished"}}); };
  // The cancel flag is the one ~Update sets, so closing the update stops this transfer.
  auto file = download_to(shared.client, release.url, shared.settings.cache_dir, DownloadLimits{}, events,
                          *cancelled);
  if (!file) return std::move(file).take_error();
  // The downloaded file is verified before it becomes a resource, so every Downloaded holds
  // verified bytes.
  if (auto verified = verify(shared.settings, release, (*file)->fd()); !verified) {
    return std::move(verified).take_error();
  }
  auto downloaded = std::make_shared<Downloaded>();
  downloaded->update_rid = rid;
  downloaded->release = std::move(release);
  downloaded->file = std::move(*file);
  // The page receives this id and passes it to install as bytesRid.
  return app.add_resource(std::move(downloaded));
}

Status install_download(const Shared& shared, const AppHandle& app, uint32_t update_rid, uint32_t bytes_rid) {
  auto update = app.resource<Update>(update_rid);
  auto downloaded = app.resource<Downloaded>(bytes_rid);
  if (!update) return unknown_update();
  // A download made for another update is refused, as is a missing or closed one.
  if (!downloaded || downloaded->update_rid != update_rid) {
    return fail(kDownloadFirst);
  }
  const std::string& target = shared.settings.executable;
  if (target.empty()) return fail(kProgramUnknown);
  // The copy beside the program is checked again: what is put in place is what was verified.
  InstallHooks hooks;
  // Runs on the staged copy inside install_over, before mode, sync and rename; a failed check
  // leaves the old program in place.
  hooks.check = [&shared, &downloaded](int fd) { return verify(shared.settings, downloaded->release, fd); };
  return install_over(downloaded->file->fd(), target, hooks);
}

// Reads the update's id and its progress channel, downloads it on a worker, then hands the downloaded
// bytes' id to `finish` there, which answers the invocation.
template <class Finish>
void download_then(const std::shared_ptr<Shared>& shared, Invocation& invocation, Finish finish) {
  // Arguments and the channel are read before spawning, so bad input is rejected at once.
  auto rid = invocation.arg<uint32_t>("rid");
  if (!rid) return invocation.reject(rid.error());
  auto channel = Channel::from_argument(invocation, "onEvent");
  if (!channel) return invocation.reject(channel.error());
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  // The channel is moved into the worker, which owns it for the whole download.
  app->spawn([shared, invocation, app = *app, rid = *rid, channel = std::move(*channel), finish] {
    auto bytes = download_update(*shared, app, rid, channel);
    if (!bytes) return invocation.reject(bytes.error());
    finish(*shared, app, invocation, rid, *bytes);
  });
}

void download(const std::shared_ptr<Shared>& shared, Invocation& invocation) {
  download_then(shared, invocation,
                [](const Shared&, const AppHandle&, const Invocation& answer, uint32_t, uint32_t bytes) {
                  answer.resolve(bytes);
                });
}

void install(const std::shared_ptr<Shared>& shared, Invocation& invocation) {
  auto update_rid = invocation.arg<uint32_t>("updateRid");
  if (!update_rid) return invocation.reject(update_rid.error());
  auto bytes_rid = invocation.arg<uint32_t>("bytesRid");
  if (!bytes_rid) return invocation.reject(bytes_rid.error());
  auto app = invocation.app();
  if (!app) return invocation.reject(app.error());
  app->spawn([shared, invocation, app = *app, update_rid = *update_rid, bytes_rid = *bytes_rid] {
    auto installed = install_download(*shared, app, update_rid, bytes_rid);
    if (!installed) return invocation.reject(installed.error());
    invocation.resolve(nullptr);
  });
}

void download_and_install(const std::shared_ptr<Shared>& shared, Invocation& invocation) {
  download_then(
      shared, invocation,
      [](const Shared& held, const AppHandle& app, const Invocation& answer, uint32_t rid, uint32_t bytes) {
        // The worker's own download id is used, so no other update's bytes can be installed here.
        auto installed = install_download(held, app, rid, bytes);
        // Closed whether or not the install succeeded, so the downloaded file is released in both
        // cases.
        app.close_resource(bytes);
        if (!installed) return answer.reject(installed.error());
        answer.resolve(nullptr);
      });
}

using Command = void (*)(const std::shared_ptr<Shared>&, Invocation&);

std::function<void(Invocation&)> bound(const std::shared_ptr<Shared>& shared, Command command) {
  // Captures the shared_ptr by value, so every command keeps Shared alive as long as the plugin
  // holds its handlers.
  return [shared, command](Invocation& invocation) { command(shared, invocation); };
}

}  // namespace

Result<UpdaterSettings> settings_from_context(const AppHandle& app, const UpdaterOptions& options) {
  const auto& plugins = app.context().config.plugins;
  auto section = plugins.find("updater");
  if (section == plugins.end() || !section->second.is_object()) {
    return fail(kConfigMissing);
  }
  const Json& config = section->second;
  auto endpoints = config.find("endpoints");
  if (endpoints == config.end() || !endpoints->is_array() || endpoints->empty() ||
      !endpoints->front().is_string() || !endpoints->front().get<std::string>().starts_with("https://")) {
    return fail(kEndpointNotHttps);
  }
  auto pubkey = config.find("pubkey");
  // The configured key is the Base64 of a whole public-key file, parsed here so that a bad key
  // fails at startup rather than at the first update.
  if (pubkey == config.end() || !pubkey->is_string()) return fail(kBadKey);
  auto key = parse_public_key_base64(pubkey->get<std::string>());
  if (!key) return std::move(key).take_error();
  if (!is_release_file_form(options.release_file)) return fail(kReleaseFileInvalid);
  const PackageInfo& package = app.package_info();
  UpdaterSettings settings;
  settings.endpoint = endpoints->front().get<std::string>();
  settings.key = *key;
  settings.current = package.version;
  settings.cache_dir =
      std::string(g_get_user_cache_dir()) + "/" + app.context().config.identifier + "/updates";
  settings.executable = core_of(app)->executable();
  settings.user_agent = package.package_name + "/" + package.version.to_string();
  settings.release_file = options.release_file;
  return settings;
}

Result<Plugin> updater_plugin(UpdaterSettings settings) {
  http::ClientSettings client;
  // Every request sends the package name and version as user-agent.
  client.default_headers = {{"user-agent", settings.user_agent}, {"accept", "*/*"}};
  client.system_roots = true;
  client.https_only = true;
  // Mirrors and content networks redirect, but only to https.
  client.follow_redirects = true;
  auto made = http::Client::create(std::move(client));
  if (!made) return std::move(made).take_error();
  // The settings and client move into the one Shared that every command shares.
  auto shared = std::make_shared<Shared>(Shared{std::move(settings), std::move(*made)});
  return Plugin{"updater",
                {{"check", bound(shared, check)},
                 {"download", bound(shared, download)},
                 {"install", bound(shared, install)},
                 {"download_and_install", bound(shared, download_and_install)}}};
}

Result<Plugin> updater_plugin(const AppHandle& app, const UpdaterOptions& options) {
  auto settings = settings_from_context(app, options);
  if (!settings) return std::move(settings).take_error();
  // What an interrupted install of an earlier run left beside the program goes, off the main thread.
  if (!settings->executable.empty())
    app.spawn([executable = settings->executable] { sweep_staged(executable); });
  return updater_plugin(std::move(*settings));
}

// The same check download_update makes, for the program path held by the app's core.
Status check_install_place(const AppHandle& app) { return install_place(core_of(app)->executable()); }

}  // namespace shell::updater
