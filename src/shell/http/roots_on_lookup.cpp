#include "roots_on_lookup.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "http_texts.h"
#include "openssl_handles.h"

namespace shell::http::detail {
namespace {

// One DER element: where its content starts and how long it is, or nothing when its header is not one
// that a certificate's fields use or it runs past `end`.
struct Element {
  unsigned char tag;
  const unsigned char* content;
  size_t length;
  const unsigned char* next() const { return content + length; }
};

std::optional<Element> element_at(const unsigned char* at, const unsigned char* end) {
  if (end - at < 2 || (at[0] & 0x1f) == 0x1f) return std::nullopt;
  const unsigned char tag = at[0];
  size_t length = at[1];
  const unsigned char* content = at + 2;
  if (length & 0x80) {
    const size_t bytes = length & 0x7f;
    if (bytes == 0 || bytes > 4 || static_cast<size_t>(end - content) < bytes) return std::nullopt;
    length = 0;
    for (size_t i = 0; i < bytes; ++i) length = (length << 8) | *content++;
  }
  if (length > static_cast<size_t>(end - content)) return std::nullopt;
  return Element{tag, content, length};
}

constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kInteger = 0x02;
constexpr unsigned char kVersion = 0xa0;  // [0] EXPLICIT, context-specific and constructed

// The subject of a DER certificate, decoded on its own: Certificate, then TBSCertificate, whose fields
// are the optional version, the serial number, the signature algorithm, the issuer, the validity and
// then the subject.
X509_NAME* subject_of(const std::vector<unsigned char>& der) {
  const unsigned char* end = der.data() + der.size();
  auto certificate = element_at(der.data(), end);
  if (!certificate || certificate->tag != kSequence) return nullptr;
  auto tbs = element_at(certificate->content, certificate->next());
  if (!tbs || tbs->tag != kSequence) return nullptr;
  const unsigned char* at = tbs->content;
  const unsigned char* tbs_end = tbs->next();
  auto field = element_at(at, tbs_end);
  if (field && field->tag == kVersion) field = element_at(field->next(), tbs_end);
  if (!field || field->tag != kInteger) return nullptr;
  for (int skipped = 0; skipped < 3; ++skipped) {  // signature algorithm, issuer, validity
    field = element_at(field->next(), tbs_end);
    if (!field || field->tag != kSequence) return nullptr;
  }
  const unsigned char* subject_start = field->next();
  auto subject = element_at(subject_start, tbs_end);
  if (!subject || subject->tag != kSequence) return nullptr;
  const unsigned char* read = subject_start;
  return d2i_X509_NAME(nullptr, &read, static_cast<long>(subject->next() - subject_start));
}

struct Entry {
  std::vector<unsigned char> der;
  NamePtr subject;
  bool decoded = false;
};

// The certificates of one bundle, owned by the lookup that serves them and freed with it.
struct Bundle {
  std::mutex mutex;
  std::vector<Entry> entries;

  // Decodes every certificate of that subject not decoded yet into the store, once.
  void add_subject(X509_STORE* store, const X509_NAME* name) {
    std::lock_guard lock(mutex);
    for (Entry& entry : entries) {
      if (entry.decoded || X509_NAME_cmp(entry.subject.get(), name) != 0) continue;
      entry.decoded = true;
      const unsigned char* read = entry.der.data();
      X509* certificate = d2i_X509(nullptr, &read, static_cast<long>(entry.der.size()));
      if (certificate == nullptr) continue;  // a chain that needs it finds no root and is refused
      (void)X509_STORE_add_cert(store, certificate);
      X509_free(certificate);
    }
  }
};

int by_subject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name, X509_OBJECT* answer) {
  auto* bundle = static_cast<Bundle*>(X509_LOOKUP_get_method_data(lookup));
  X509_STORE* store = X509_LOOKUP_get_store(lookup);
  if (type != X509_LU_X509 || bundle == nullptr || store == nullptr) return 0;
  bundle->add_subject(store, name);
  // Answered from the store, which holds them now, as OpenSSL's own lookups answer: `set1` takes a
  // reference that the caller takes once more for itself, so this one is given back at once.
  if (X509_STORE_lock(store) != 1) return 0;
  X509_OBJECT* held = X509_OBJECT_retrieve_by_subject(X509_STORE_get0_objects(store), X509_LU_X509, name);
  X509* certificate = held != nullptr ? X509_OBJECT_get0_X509(held) : nullptr;
  const bool answered = certificate != nullptr && X509_OBJECT_set1_X509(answer, certificate) == 1;
  X509_STORE_unlock(store);
  if (answered) X509_free(certificate);
  return answered ? 1 : 0;
}

void free_bundle(X509_LOOKUP* lookup) {
  delete static_cast<Bundle*>(X509_LOOKUP_get_method_data(lookup));
  (void)X509_LOOKUP_set_method_data(lookup, nullptr);
}

// One method for every store, made by the first and kept for the life of the process.
X509_LOOKUP_METHOD* lookup_method() {
  static X509_LOOKUP_METHOD* const method = [] {
    X509_LOOKUP_METHOD* made = X509_LOOKUP_meth_new("roots decoded on lookup");
    if (made != nullptr) {
      (void)X509_LOOKUP_meth_set_get_by_subject(made, by_subject);
      (void)X509_LOOKUP_meth_set_free(made, free_bundle);
    }
    return made;
  }();
  return method;
}

// The bundle's certificates with their subjects, std::nullopt when it holds another kind of block.
std::optional<Result<std::vector<Entry>>> read_bundle(std::string_view pem) {
  BioPtr bio = memory_bio(pem);
  if (!bio) return Result<std::vector<Entry>>(fail(kOutOfMemory));
  std::vector<Entry> entries;
  for (;;) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    ERR_clear_error();
    const bool read = PEM_read_bio(bio.get(), &name, &header, &data, &length) == 1;
    const bool plain =
        read && std::strcmp(name, PEM_STRING_X509) == 0 && header != nullptr && header[0] == '\0';
    Entry entry;
    if (plain) entry.der.assign(data, data + length);
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(data);
    if (!read) {
      const bool at_end = ERR_GET_REASON(ERR_peek_last_error()) == PEM_R_NO_START_LINE;
      ERR_clear_error();
      if (!at_end) return Result<std::vector<Entry>>(fail(kRootsUnreadable));
      return entries;
    }
    if (!plain) return std::nullopt;
    entry.subject.reset(subject_of(entry.der));
    if (!entry.subject) return Result<std::vector<Entry>>(fail(kRootUnusable));
    entries.push_back(std::move(entry));
  }
}

}  // namespace

std::optional<Status> add_roots_on_lookup(void* store, std::string_view bundle) {
  auto entries = read_bundle(bundle);
  if (!entries) return std::nullopt;
  if (!*entries) return Status(fail(entries->error()));
  if ((*entries)->empty()) return Status(fail(kRootsEmpty));
  auto owned = std::make_unique<Bundle>();
  owned->entries = std::move(**entries);
  X509_LOOKUP_METHOD* method = lookup_method();
  X509_LOOKUP* lookup = method ? X509_STORE_add_lookup(static_cast<X509_STORE*>(store), method) : nullptr;
  if (lookup == nullptr || X509_LOOKUP_set_method_data(lookup, owned.get()) != 1)
    return Status(fail(kOutOfMemory));
  (void)owned.release();  // the lookup frees it
  return ok();
}

}  // namespace shell::http::detail
