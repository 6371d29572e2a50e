// libcurl and the OpenSSL it runs on are loaded when the first request needs them, on that request's
// thread, instead of by the dynamic loader before the program starts: together with the libraries
// they bring (GnuTLS, LDAP, SSH, ...) they hold some 30,000 relocations, which cost the main thread
// tens of milliseconds and some megabytes before the first window, for work that only a request needs.
// The program is therefore not linked against them; this file defines the functions of theirs that
// the client calls, each of which loads the libraries once and calls the library's own. Without the
// libraries every request fails as the library's own failure (libcurl's global set-up answers
// CURLE_FAILED_INIT and no handle is made).
#include <curl/curl.h>
#include <dlfcn.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdarg>
#include <cstdint>

namespace {

struct Libraries {
  void* curl = nullptr;
  void* ssl = nullptr;
  void* crypto = nullptr;
};

// Loaded once, by whichever thread asks first.
const Libraries& libraries() {
  static const Libraries loaded = [] {
    Libraries l;
    l.curl = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    // Only the OpenSSL that libcurl itself loaded: the contexts its callback hands over are that
    // library's, and another one's functions must never touch them.
    if (l.curl != nullptr) {
      l.ssl = dlopen("libssl.so.3", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
      l.crypto = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    }
    return l;
  }();
  return loaded;
}

template <class F>
F* find(void* library, const char* name) {
  return library ? reinterpret_cast<F*>(dlsym(library, name)) : nullptr;
}

// One pointer per function, looked up on its first call.
#define SHELL_ON_DEMAND(library, result, name, params, args, missing)         \
  extern "C" result name params {                                             \
    static auto* const own = find<result params>(libraries().library, #name); \
    if (own == nullptr) return missing;                                       \
    return own args;                                                          \
  }

// The value of the one argument that follows an option: libcurl reads a long, a pointer or a
// curl_off_t by the option's number, and all three travel the same way here.
template <class Option>
intptr_t option_argument(Option option, va_list& rest) {
  if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
    return static_cast<intptr_t>(va_arg(rest, curl_off_t));
  if (option >= CURLOPTTYPE_OBJECTPOINT) return reinterpret_cast<intptr_t>(va_arg(rest, void*));
  return static_cast<intptr_t>(va_arg(rest, long));
}

}  // namespace

SHELL_ON_DEMAND(curl, CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
SHELL_ON_DEMAND(curl, CURL*, curl_easy_init, (), (), nullptr)
SHELL_ON_DEMAND(curl, void, curl_easy_cleanup, (CURL * easy), (easy), )
SHELL_ON_DEMAND(curl, CURLcode, curl_easy_pause, (CURL * easy, int mask), (easy, mask), CURLE_FAILED_INIT)
SHELL_ON_DEMAND(curl, CURLcode, curl_easy_perform, (CURL * easy), (easy), CURLE_FAILED_INIT)
SHELL_ON_DEMAND(curl, CURLM*, curl_multi_init, (), (), nullptr)
SHELL_ON_DEMAND(curl, CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi), CURLM_INTERNAL_ERROR)
SHELL_ON_DEMAND(curl, CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* easy), (multi, easy),
                CURLM_INTERNAL_ERROR)
SHELL_ON_DEMAND(curl, CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* easy), (multi, easy),
                CURLM_INTERNAL_ERROR)
SHELL_ON_DEMAND(curl, CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running),
                CURLM_INTERNAL_ERROR)
SHELL_ON_DEMAND(curl, CURLMcode, curl_multi_poll,
                (CURLM * multi, struct curl_waitfd* extra, unsigned int count, int timeout_ms, int* ready),
                (multi, extra, count, timeout_ms, ready), CURLM_INTERNAL_ERROR)
SHELL_ON_DEMAND(curl, CURLMcode, curl_multi_wakeup, (CURLM * multi), (multi), CURLM_INTERNAL_ERROR)
SHELL_ON_DEMAND(curl, CURLMsg*, curl_multi_info_read, (CURLM * multi, int* left), (multi, left), nullptr)
SHELL_ON_DEMAND(curl, CURLSH*, curl_share_init, (), (), nullptr)
SHELL_ON_DEMAND(curl, CURLSHcode, curl_share_cleanup, (CURLSH * share), (share), CURLSHE_NOT_BUILT_IN)
SHELL_ON_DEMAND(curl, curl_slist*, curl_slist_append, (curl_slist * list, const char* text), (list, text),
                nullptr)
SHELL_ON_DEMAND(curl, void, curl_slist_free_all, (curl_slist * list), (list), )

// curl.h names these three with macros of the same name for its type checks.
#undef curl_easy_setopt
#undef curl_easy_getinfo
#undef curl_share_setopt

// Their last named parameter is an enumeration, as curl.h declares them; its values are ints, which
// promotion leaves as they are.
#pragma GCC diagnostic ignored "-Wvarargs"

extern "C" CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
  static auto* const own = find<CURLcode(CURL*, CURLoption, ...)>(libraries().curl, "curl_easy_setopt");
  if (own == nullptr) return CURLE_FAILED_INIT;
  va_list rest;
  va_start(rest, option);
  const intptr_t value = option_argument(option, rest);
  va_end(rest);
  return own(easy, option, value);
}

extern "C" CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...) {
  static auto* const own = find<CURLcode(CURL*, CURLINFO, ...)>(libraries().curl, "curl_easy_getinfo");
  if (own == nullptr) return CURLE_FAILED_INIT;
  va_list rest;
  va_start(rest, info);
  void* answer = va_arg(rest, void*);  // every kind of information is answered through a pointer
  va_end(rest);
  return own(easy, info, answer);
}

extern "C" CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  static auto* const own =
      find<CURLSHcode(CURLSH*, CURLSHoption, ...)>(libraries().curl, "curl_share_setopt");
  if (own == nullptr) return CURLSHE_NOT_BUILT_IN;
  va_list rest;
  va_start(rest, option);
  // CURLSHOPT_SHARE and _UNSHARE take a long, the others a pointer: the same register either way.
  void* value = va_arg(rest, void*);
  va_end(rest);
  return own(share, option, value);
}

SHELL_ON_DEMAND(crypto, BIO*, BIO_new_mem_buf, (const void* data, int length), (data, length), nullptr)
SHELL_ON_DEMAND(crypto, int, BIO_free, (BIO * bio), (bio), 0)
SHELL_ON_DEMAND(crypto, STACK_OF(X509_INFO) *, PEM_X509_INFO_read_bio,
                (BIO * bio, STACK_OF(X509_INFO) * infos, pem_password_cb* callback, void* data),
                (bio, infos, callback, data), nullptr)
SHELL_ON_DEMAND(crypto, void, X509_INFO_free, (X509_INFO * info), (info), )
SHELL_ON_DEMAND(crypto, int, OPENSSL_sk_num, (const OPENSSL_STACK* stack), (stack), -1)
SHELL_ON_DEMAND(crypto, void*, OPENSSL_sk_value, (const OPENSSL_STACK* stack, int index), (stack, index),
                nullptr)
SHELL_ON_DEMAND(crypto, void, OPENSSL_sk_pop_free, (OPENSSL_STACK * stack, OPENSSL_sk_freefunc free_one),
                (stack, free_one), )
SHELL_ON_DEMAND(crypto, X509_STORE*, X509_STORE_new, (), (), nullptr)
SHELL_ON_DEMAND(crypto, void, X509_STORE_free, (X509_STORE * store), (store), )
SHELL_ON_DEMAND(crypto, int, X509_STORE_add_cert, (X509_STORE * store, X509* certificate),
                (store, certificate), 0)
SHELL_ON_DEMAND(ssl, void, SSL_CTX_set1_cert_store, (SSL_CTX * context, X509_STORE* store),
                (context, store), )
SHELL_ON_DEMAND(crypto, void, CRYPTO_free, (void* pointer, const char* file, int line),
                (pointer, file, line), )
SHELL_ON_DEMAND(crypto, void, ERR_clear_error, (), (), )
SHELL_ON_DEMAND(crypto, unsigned long, ERR_peek_last_error, (), (), 0)
SHELL_ON_DEMAND(crypto, int, PEM_read_bio,
                (BIO * bio, char** name, char** header, unsigned char** data, long* length),
                (bio, name, header, data, length), 0)
SHELL_ON_DEMAND(crypto, X509*, d2i_X509, (X509 * *out, const unsigned char** in, long length),
                (out, in, length), nullptr)
SHELL_ON_DEMAND(crypto, void, X509_free, (X509 * certificate), (certificate), )
SHELL_ON_DEMAND(crypto, X509_NAME*, d2i_X509_NAME, (X509_NAME * *out, const unsigned char** in, long length),
                (out, in, length), nullptr)
SHELL_ON_DEMAND(crypto, void, X509_NAME_free, (X509_NAME * name), (name), )
SHELL_ON_DEMAND(crypto, int, X509_NAME_cmp, (const X509_NAME* a, const X509_NAME* b), (a, b), -1)
SHELL_ON_DEMAND(crypto, X509_LOOKUP_METHOD*, X509_LOOKUP_meth_new, (const char* name), (name), nullptr)
SHELL_ON_DEMAND(crypto, int, X509_LOOKUP_meth_set_get_by_subject,
                (X509_LOOKUP_METHOD * method, X509_LOOKUP_get_by_subject_fn function), (method, function), 0)
SHELL_ON_DEMAND(crypto, int, X509_LOOKUP_meth_set_free,
                (X509_LOOKUP_METHOD * method, void (*function)(X509_LOOKUP*)), (method, function), 0)
SHELL_ON_DEMAND(crypto, X509_LOOKUP*, X509_STORE_add_lookup, (X509_STORE * store, X509_LOOKUP_METHOD* method),
                (store, method), nullptr)
SHELL_ON_DEMAND(crypto, int, X509_LOOKUP_set_method_data, (X509_LOOKUP * lookup, void* data), (lookup, data),
                0)
SHELL_ON_DEMAND(crypto, void*, X509_LOOKUP_get_method_data, (const X509_LOOKUP* lookup), (lookup), nullptr)
SHELL_ON_DEMAND(crypto, X509_STORE*, X509_LOOKUP_get_store, (const X509_LOOKUP* lookup), (lookup), nullptr)
SHELL_ON_DEMAND(crypto, int, X509_LOOKUP_ctrl,
                (X509_LOOKUP * lookup, int command, const char* argument, long number, char** answer),
                (lookup, command, argument, number, answer), 0)
SHELL_ON_DEMAND(crypto, X509_LOOKUP_METHOD*, X509_LOOKUP_hash_dir, (), (), nullptr)
SHELL_ON_DEMAND(crypto, X509_LOOKUP_METHOD*, X509_LOOKUP_store, (), (), nullptr)
SHELL_ON_DEMAND(crypto, int, X509_STORE_lock, (X509_STORE * store), (store), 0)
SHELL_ON_DEMAND(crypto, int, X509_STORE_unlock, (X509_STORE * store), (store), 0)
SHELL_ON_DEMAND(crypto, STACK_OF(X509_OBJECT) *, X509_STORE_get0_objects, (const X509_STORE* store), (store),
                nullptr)
SHELL_ON_DEMAND(crypto, X509_OBJECT*, X509_OBJECT_retrieve_by_subject,
                (STACK_OF(X509_OBJECT) * objects, X509_LOOKUP_TYPE type, const X509_NAME* name),
                (objects, type, name), nullptr)
SHELL_ON_DEMAND(crypto, X509*, X509_OBJECT_get0_X509, (const X509_OBJECT* object), (object), nullptr)
SHELL_ON_DEMAND(crypto, int, X509_OBJECT_set1_X509, (X509_OBJECT * object, X509* certificate),
                (object, certificate), 0)
SHELL_ON_DEMAND(crypto, const char*, X509_get_default_cert_file, (), (), "")
SHELL_ON_DEMAND(crypto, const char*, X509_get_default_cert_file_env, (), (), "SSL_CERT_FILE")
