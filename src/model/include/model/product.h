// The product's own names, and the web application's paths and cookie that more than one room uses.
#pragma once

namespace murel {

// The product name: the title of the control and workspace windows, of the native page panels and of
// the application menu, the package name and the `environment` of `app_info`.
inline constexpr char kProductName[] = "Murel";
// The application identifier, also the service of the credential-store entry.
inline constexpr char kAppIdentifier[] = "org.murel.desktop";

// The web application's page of connected applications: opened in the system browser, and a page the
// workspace window may show.
inline constexpr char kDevicesPath[] = "/desktop/devices";
// The session cookie: the workspace webview's, and the session check's header.
inline constexpr char kSessionCookie[] = "murel_session";

}  // namespace murel
