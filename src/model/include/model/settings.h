// The compiled-in constants of a build, handed by the program's main to start-up as one value.
#pragma once

#include <string>

namespace murel {

struct Settings {
  std::string web_origin;       // WEB_ORIGIN: "https://" and the host; no port, path or trailing "/"
  std::string update_endpoint;  // HTTPS URL with the path "/stable/{{target}}/{{arch}}/latest.json"
  std::string update_pubkey;    // Base64 text of a minisign public-key file (152 characters)
  std::string app_version;      // the application version; empty: the product's own
};

}  // namespace murel
