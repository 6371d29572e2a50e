#include "roots_store.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "http_texts.h"
#include "openssl_handles.h"
#include "roots_on_lookup.h"

namespace shell::http::detail {
namespace {

// The whole bundle decoded at once: for a bundle that holds more than plain certificates.
Status add_whole_bundle(X509_STORE* store, std::string_view pem) {
  BioPtr bio = memory_bio(pem);
  if (!bio) return fail(kOutOfMemory);
  InfoStackPtr infos(PEM_X509_INFO_read_bio(bio.get(), nullptr, nullptr, nullptr));
  if (!infos) return fail(kRootsUnreadable);
  int added = 0;
  for (int i = 0; i < sk_X509_INFO_num(infos.get()); ++i) {
    X509_INFO* info = sk_X509_INFO_value(infos.get(), i);
    if (info->x509 == nullptr) continue;
    if (X509_STORE_add_cert(store, info->x509) != 1) return fail(kRootUnusable);
    ++added;
  }
  if (added == 0) return fail(kRootsEmpty);
  return ok();
}

// The system's default file, SSL_CERT_FILE or OpenSSL's own; empty when it cannot be read.
std::string default_file_contents() {
  const char* path = secure_getenv(X509_get_default_cert_file_env());
  if (path == nullptr) path = X509_get_default_cert_file();
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

}  // namespace

Result<std::shared_ptr<const RootStore>> RootStore::parse(std::string_view pem) {
  StorePtr store(X509_STORE_new());
  if (!store) return fail(kOutOfMemory);
  auto added = add_roots_on_lookup(store.get(), pem);
  if (!added) added = add_whole_bundle(store.get(), pem);
  if (!*added) return fail(added->error());
  return std::shared_ptr<const RootStore>(new RootStore(store.release()));
}

Result<std::shared_ptr<const RootStore>> RootStore::system() {
  StorePtr store(X509_STORE_new());
  if (!store) return fail(kOutOfMemory);
  // OpenSSL's default places, in its order: the file, the hashed directory (SSL_CERT_DIR) and the store
  // (SSL_CERT_URI). The file, read once, has its certificates decoded as chains ask for them when it
  // holds nothing else, and is loaded whole otherwise. A place that is missing or unusable adds nothing.
  const std::string file = default_file_contents();
  if (!file.empty()) {
    auto indexed = add_roots_on_lookup(store.get(), file);
    if (!indexed || !*indexed) (void)add_whole_bundle(store.get(), file);
  }
  X509_LOOKUP* directory = X509_STORE_add_lookup(store.get(), X509_LOOKUP_hash_dir());
  X509_LOOKUP* uri = X509_STORE_add_lookup(store.get(), X509_LOOKUP_store());
  if (directory == nullptr || uri == nullptr) return fail(kOutOfMemory);
  (void)X509_LOOKUP_add_dir(directory, nullptr, X509_FILETYPE_DEFAULT);
  (void)X509_LOOKUP_add_store(uri, nullptr);
  ERR_clear_error();
  return std::shared_ptr<const RootStore>(new RootStore(store.release()));
}

Result<const RootStore*> RootsOnDemand::get() const {
  std::call_once(parsed_, [this] {
    auto store = pem_ ? RootStore::parse(*pem_) : RootStore::system();
    if (store) {
      store_ = std::move(*store);
    } else {
      error_ = store.error();
    }
  });
  if (!store_) return fail(error_);
  return store_.get();
}

RootStore::~RootStore() { X509_STORE_free(static_cast<X509_STORE*>(store_)); }

bool RootStore::install(void* ssl_ctx) const {
  // set1 takes a reference of its own: the context and this store share the one parsed set.
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), static_cast<X509_STORE*>(store_));
  return true;
}

}  // namespace shell::http::detail
