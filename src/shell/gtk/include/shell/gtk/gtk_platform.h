// The GTK 3 + WebKitGTK back end of the shell: the real windows, webviews and event loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/platform.h"

namespace shell {

// A server certificate that the webviews accept for its host although no trusted root signed it.
struct AllowedCertificate {
  std::string host;
  std::string pem_path;
};

struct GtkOptions {
  std::vector<AllowedCertificate> allowed_certificates;  // none in the product
  // The engine's stand-in camera and microphone, so that a machine without devices still sees a page's
  // capture request reach the media hook. Test builds only.
  bool mock_capture_devices = false;
};

std::unique_ptr<Platform> gtk_platform(GtkOptions options = {});

}  // namespace shell
