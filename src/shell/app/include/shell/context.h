// The compiled-in application context: configuration, package information, default icon, the embedded
// page table and the resolved command permissions. Built once at start and read-only afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.h"
#include "shell/result.h"
#include "shell/semver.h"

namespace shell {

struct WindowConfig {
  std::string label;
  std::string url;  // a page of the local origin ("index.html") or an absolute address
  std::string title;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  bool center = false;
  bool visible = true;
  bool focus = true;
  bool resizable = true, closable = true;
  bool decorations = true;
  // The webview keeps its website data (cookies, caches, storage) in memory only, apart from the other
  // windows' data: nothing of what it loads is written to disk, and nothing of it outlives the process.
  bool ephemeral_data = false;
  // The page may be composited on the GPU. A page of a few controls gains nothing from it; drawn in
  // software, its web process sets up no GL context, which costs tens of megabytes and part of its start.
  bool gpu_compositing = true;
};

struct SecurityConfig {
  std::string csp;  // the content security policy as written
};

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  std::map<std::string, Json> plugins;  // plug-in settings by plug-in name
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct Icon {
  uint32_t width = 0, height = 0;
  std::span<const uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom, not premultiplied
};

// The embedded local pages: Brotli-compressed files with the script hashes that join the page policy.
struct PageEntry {
  std::string_view path;            // "/index.html"
  std::span<const uint8_t> stored;  // Brotli stream
};

struct PageTable {
  std::span<const PageEntry> entries;                           // table order
  std::vector<std::string> script_hashes;                       // global, for every HTML page
  std::vector<std::string> style_hashes;                        // global, for every HTML page
  std::map<std::string, std::vector<std::string>> page_hashes;  // inline script hashes per page

  // The served (decompressed) bytes of the entry with exactly this path.
  std::optional<std::string> get(std::string_view path) const;
  // The global script hashes followed by the page's own.
  std::vector<std::string> hashes(std::string_view page) const;
};

// Command permissions, resolved at build time.
struct Grant {
  bool local = true;                         // only pages of the local application origin
  std::vector<std::string> remote_patterns;  // remote address patterns (none here)
  std::vector<std::string> window_patterns;  // window labels ("*" matches any run of characters)
  std::vector<std::string> webview_patterns;
};

struct Permissions {
  std::map<std::string, std::vector<Grant>> allowed;  // "plugin:window|title" -> grants
  std::map<std::string, std::vector<Grant>> denied;
  bool has_app_acl = false;  // whether the application's own commands have entries
};

struct Context {
  Config config;
  PackageInfo package;
  Icon default_icon;
  PageTable pages;
  Permissions permissions;
};

// Runs `job` on a new thread with the given name and stack size and waits for it at once.
// Error: the thread could not be started (the system's description). Value: the job's result, or
// std::nullopt when the job failed by throwing.
Result<std::optional<Context>> build_context_thread(std::string name, size_t stack_bytes,
                                                    std::function<Context()> job);

}  // namespace shell
