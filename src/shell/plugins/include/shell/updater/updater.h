// The update client plug-in "updater": commands check, download, install and download_and_install,
// configured from the context's updater section ("endpoints", "pubkey"), the package version and the
// options the application gives.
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

namespace shell::updater {

struct UpdaterOptions {
  // The file name of the release of a version, with {{version}}, {{target}} and {{arch}}: the one
  // "file:" field of the release signature's trusted comment must name it exactly, beside the one
  // "version:" field naming the feed's version.
  std::string release_file;
};

// The plug-in built with its defaults, from the application's context.
Result<Plugin> updater_plugin(const AppHandle& app, const UpdaterOptions& options);

// Whether the running program's folder can take a new program now: the install's own first step, tried
// and undone. Fails with the install's text. Downloads check it first; so can a caller about to let the
// user's work go for an install.
Status check_install_place(const AppHandle& app);

}  // namespace shell::updater
