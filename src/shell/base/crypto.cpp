#include "shell/crypto.h"

#include <sodium.h>

#include <cstdlib>

namespace shell::crypto {
namespace {

// libsodium must be initialised once before its random source is used; a function-local static makes
// that thread-safe. Without a working secure random source nothing may go on: tokens made from a weak
// source would be guessable, so the process stops instead.
void ensure_sodium() {
  static const bool ready = [] { return sodium_init() >= 0; }();
  if (!ready) std::abort();
}

std::string encode(std::span<const uint8_t> data, int variant) {
  // sodium_bin2base64 aborts on a too-small buffer; the size macro counts the terminating NUL.
  std::string out(sodium_base64_ENCODED_LEN(data.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), data.data(), data.size(), variant);
  out.resize(out.size() - 1);
  return out;
}

}  // namespace

void random_bytes(std::span<uint8_t> out) {
  ensure_sodium();
  randombytes_buf(out.data(), out.size());
}

std::array<uint8_t, 32> sha256(std::string_view data) {
  ensure_sodium();
  std::array<uint8_t, 32> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return digest;
}

std::string base64url_encode(std::span<const uint8_t> data) {
  return encode(data, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::string base64_encode(std::span<const uint8_t> data) {
  return encode(data, sodium_base64_VARIANT_ORIGINAL);
}

}  // namespace shell::crypto
