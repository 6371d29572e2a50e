// The compiled-in root certificates parsed once into a certificate store that every TLS connection of
// the client shares, instead of each connection parsing the whole bundle again.
#pragma once

#include <memory>
#include <string_view>

#include "shell/result.h"

namespace shell::http::detail {

class RootStore {
 public:
  // Parses the PEM bundle; fails when it holds no certificate or cannot be read.
  static Result<std::shared_ptr<const RootStore>> parse(std::string_view pem);
  ~RootStore();
  RootStore(const RootStore&) = delete;
  RootStore& operator=(const RootStore&) = delete;

  // Makes this store the only set of roots of an OpenSSL context (an `SSL_CTX*`).
  bool install(void* ssl_ctx) const;

 private:
  explicit RootStore(void* store) : store_(store) {}
  void* store_;  // X509_STORE*
};

// Makes the operating system's certificate store (OpenSSL's default file and directory) the set of
// roots of an OpenSSL context.
bool install_default_roots(void* ssl_ctx);

}  // namespace shell::http::detail
