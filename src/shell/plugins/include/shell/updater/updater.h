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

#include "shell/app.h"

namespace shell::updater {

// The plug-in built with its defaults, from the application's context.
Result<Plugin> updater_plugin(const AppHandle& app);

}  // namespace shell::updater
