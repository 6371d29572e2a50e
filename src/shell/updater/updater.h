// The update client plug-in "updater": commands check, download, install and download_and_install,
// configured from the context's updater section ("endpoints", "pubkey") and the package version.
//
// check        {timeout?: ms}            -> null, or {rid, version, currentVersion, date, body}
// download     {rid, onEvent: channel}   -> the rid of the verified download; the channel receives
//              {event:"Started", data:{contentLength}}, {event:"Progress", data:{chunkLength}},
//              {event:"Finished"}
// install      {updateRid, bytesRid}     -> null once the new program is in place of the executable
// download_and_install {rid, onEvent}    -> null
// The page releases an update and its download with resources|close; closing an update stops its
// download, closing a download drops its file.
#pragma once

#include <string>

#include "shell/app.h"
#include "shell/http.h"
#include "shell/updater/minisign.h"

namespace shell::updater {

struct UpdaterSettings {
  std::string endpoint;  // https, with {{target}} and {{arch}}
  PublicKey key;
  SemVer current;          // the running program's version
  std::string cache_dir;   // where downloads are written
  std::string executable;  // the program that an install replaces
  std::string user_agent;
};

// The settings from the application's context; fails when the updater section is missing or invalid.
Result<UpdaterSettings> settings_from_context(const AppHandle& app);

// The plug-in with its own HTTPS client (the system's certificate store, https only).
Result<Plugin> updater_plugin(UpdaterSettings settings);
// The plug-in built with its defaults, from the application's context.
Result<Plugin> updater_plugin(const AppHandle& app);

}  // namespace shell::updater
