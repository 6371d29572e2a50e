// The update client's settings, and the plug-in built from them.
#pragma once

#include <string>

#include "shell/app.h"
#include "shell/updater/updater.h"
#include "updater/minisign.h"

namespace shell::updater {

struct UpdaterSettings {
  std::string endpoint;  // https, with {{target}} and {{arch}}
  PublicKey key;
  SemVer current;          // the running program's version
  std::string cache_dir;   // where downloads are written
  std::string executable;  // the program that an install replaces
  std::string user_agent;
  std::string release_file;  // the release file name's form (UpdaterOptions::release_file)
};

// The settings from the application's context and options; fails when the updater section is missing
// or invalid.
Result<UpdaterSettings> settings_from_context(const AppHandle& app, const UpdaterOptions& options);

// The plug-in with its own HTTPS client (the system's certificate store, https only).
Result<Plugin> updater_plugin(UpdaterSettings settings);

}  // namespace shell::updater
