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
};

std::unique_ptr<Platform> gtk_platform(GtkOptions options = {});

}  // namespace shell
