/*
 * Builds the page address by appending kDevicesPath to the managed Settings' web origin.
 */
#include "devices_page.h"

#include <string>

#include "model/product.h"
#include "model/settings.h"

namespace murel {

shell::Status open_devices_page(const shell::AppHandle& app) {
  return app.open_in_browser(app.state<Settings>().web_origin + kDevicesPath);
}

}  // namespace murel
