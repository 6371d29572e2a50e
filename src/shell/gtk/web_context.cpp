#include "web_context.h"

#include "downloads.h"
#include "schemes.h"

namespace shell::gtk {

GObjectPtr<WebKitWebContext> make_web_context(const std::string& identifier, std::shared_ptr<Host> host) {
  GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
  GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
  auto manager = adopt(webkit_website_data_manager_new("base-data-directory", data_dir.get(),
                                                       "base-cache-directory", cache_dir.get(), nullptr));
  auto context = adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  register_schemes(context.get(), host);
  connect_downloads(context.get(), std::move(host));
  return context;
}

Status allow_certificate(WebKitWebContext* context, const AllowedCertificate& allowed) {
  GErrorPtr error;
  auto certificate = adopt(g_tls_certificate_new_from_file(allowed.pem_path.c_str(), GErrorOut(error)));
  if (!certificate) return fail("Não foi possível ler o certificado de " + allowed.host + ".");
  webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), allowed.host.c_str());
  return ok();
}

}  // namespace shell::gtk
