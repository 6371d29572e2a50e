#include "session/http_settings.h"

namespace murel {

shell::http::ClientSettings web_client_settings() {
  shell::http::ClientSettings settings;
  // The version inside the user agent is fixed text; it does not follow the application's version.
  settings.default_headers = {
      {"user-agent", "MurelDesktop/0.1.0 (shell; online)"},
      {"accept", "*/*"},
  };
  settings.follow_redirects = false;
  settings.connect_timeout = std::chrono::seconds(8);
  settings.total_timeout = std::chrono::seconds(60);
  settings.https_only = true;
  return settings;
}

}  // namespace murel
