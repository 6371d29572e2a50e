// A client's root certificates, read once into a certificate store that every TLS connection of the
// client shares, instead of each connection reading the whole bundle again.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace shell::http::detail {

class RootStore {
 public:
  // Reads the PEM bundle, whose certificates are decoded as chains ask for them (roots_on_lookup.h);
  // fails when it holds no certificate or cannot be read.
  static Result<std::shared_ptr<const RootStore>> parse(std::string_view pem);
  // The operating system's store: OpenSSL's default file (or SSL_CERT_FILE), read now the same way, and
  // its default directory (or SSL_CERT_DIR), searched as chains need it.
  static Result<std::shared_ptr<const RootStore>> system();
  ~RootStore();
  RootStore(const RootStore&) = delete;
  RootStore& operator=(const RootStore&) = delete;

  // Makes this store the only set of roots of an OpenSSL context (an `SSL_CTX*`).
  bool install(void* ssl_ctx) const;

 private:
  explicit RootStore(void* store) : store_(store) {}
  void* store_;  // X509_STORE*
};

// A client's roots, the compiled-in bundle or the system's store, read by the first request that needs
// them, on that request's own thread: neither start-up nor the main thread pays for them, and a client
// that makes no request never reads them. Every later request shares the one store.
class RootsOnDemand {
 public:
  // `pem`: the compiled-in bundle; std::nullopt: the operating system's store.
  explicit RootsOnDemand(std::optional<std::string_view> pem) : pem_(pem) {}

  // The parsed store, or the reason it cannot be; the same answer for every call, from any thread.
  Result<const RootStore*> get() const;

 private:
  std::optional<std::string_view> pem_;
  mutable std::once_flag parsed_;
  mutable std::shared_ptr<const RootStore> store_;
  mutable std::string error_;
};

}  // namespace shell::http::detail
