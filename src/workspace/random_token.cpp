/*
 * Fills a zeroed 32-byte array from the crypto source and base64url-encodes it.
 */
#include "workspace/random_token.h"

#include <array>
#include <cstdint>

#include "shell/crypto.h"

namespace murel {

std::string random_token() {
  std::array<uint8_t, 32> bytes{};
  shell::crypto::random_bytes(bytes);
  return shell::crypto::base64url_encode(bytes);
}

}  // namespace murel
