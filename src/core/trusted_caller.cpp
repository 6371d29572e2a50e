#include "trusted_caller.h"

#include "core_texts.h"
#include "model/labels.h"
#include "shell/url.h"

namespace murel {

shell::Status check_trusted_caller(const shell::Window& window) {
  auto address = window.current_url();
  if (!address) return shell::fail(kWindowUnavailable);
  auto url = shell::Url::parse(*address);
  if (!url) return shell::fail(kWindowUnavailable);

  if (window.label() != kControlLabel) return shell::fail(kNotLocalWindow);
  // Only scheme and host decide; port, credentials, path, query and fragment are not looked at.
  if (!url->has_host() || !shell::is_local_origin(url->scheme(), url->host())) {
    return shell::fail(kNotLocalWindow);
  }
  return shell::ok();
}

}  // namespace murel
