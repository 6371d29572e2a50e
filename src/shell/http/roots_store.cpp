#include "roots_store.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "http_texts.h"

namespace shell::http::detail {
namespace {

struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct StoreDeleter {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct InfoStackDeleter {
  void operator()(STACK_OF(X509_INFO) * infos) const { sk_X509_INFO_pop_free(infos, X509_INFO_free); }
};

}  // namespace

Result<std::shared_ptr<const RootStore>> RootStore::parse(std::string_view pem) {
  std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  std::unique_ptr<X509_STORE, StoreDeleter> store(X509_STORE_new());
  if (!bio || !store) return fail(kOutOfMemory);
  std::unique_ptr<STACK_OF(X509_INFO), InfoStackDeleter> infos(
      PEM_X509_INFO_read_bio(bio.get(), nullptr, nullptr, nullptr));
  if (!infos) return fail(kRootsUnreadable);
  int added = 0;
  for (int i = 0; i < sk_X509_INFO_num(infos.get()); ++i) {
    X509_INFO* info = sk_X509_INFO_value(infos.get(), i);
    if (info->x509 == nullptr) continue;
    if (X509_STORE_add_cert(store.get(), info->x509) != 1) return fail(kRootUnusable);
    ++added;
  }
  if (added == 0) return fail(kRootsEmpty);
  return std::shared_ptr<const RootStore>(new RootStore(store.release()));
}

Result<std::shared_ptr<const RootStore>> RootStore::system() {
  std::unique_ptr<X509_STORE, StoreDeleter> store(X509_STORE_new());
  if (!store) return fail(kOutOfMemory);
  // Fails only when the lookups cannot be made; a missing file or directory leaves an empty store, as it
  // leaves a context with no roots.
  if (X509_STORE_set_default_paths(store.get()) != 1) return fail(kOutOfMemory);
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
