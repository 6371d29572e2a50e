#include "web_context.h"

#include "downloads.h"
#include "gtk_texts.h"
#include "schemes.h"
#include "shell/glib/error.h"

namespace shell::gtk {
namespace {

glib::GObjectPtr<WebKitWebContext> context_with(WebKitWebsiteDataManager* manager,
                                                std::shared_ptr<Host> host) {
  auto context = glib::adopt(webkit_web_context_new_with_website_data_manager(manager));
  register_schemes(context.get(), host);
  connect_downloads(context.get(), std::move(host));
  return context;
}

}  // namespace

glib::GObjectPtr<WebKitWebContext> make_web_context(const std::string& identifier,
                                                    std::shared_ptr<Host> host) {
  glib::GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
  glib::GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
  auto manager = glib::adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
  return context_with(manager.get(), std::move(host));
}

// Cookies, the HTTP cache, storage and HSTS state of its pages stay in memory: a cached answer that
// varies on the session cookie keeps the request's Cookie header, which must not reach a file.
glib::GObjectPtr<WebKitWebContext> make_ephemeral_web_context(std::shared_ptr<Host> host) {
  auto manager = glib::adopt(webkit_website_data_manager_new_ephemeral());
  return context_with(manager.get(), std::move(host));
}

Status allow_certificate(WebKitWebContext* context, const AllowedCertificate& allowed) {
  glib::GErrorPtr error;
  auto certificate =
      glib::adopt(g_tls_certificate_new_from_file(allowed.pem_path.c_str(), glib::GErrorOut(error)));
  Status read = glib::status(static_cast<bool>(certificate), std::move(error),
                             certificate_unreadable_text(allowed.host));
  if (!read) return read;
  webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), allowed.host.c_str());
  return ok();
}

}  // namespace shell::gtk
