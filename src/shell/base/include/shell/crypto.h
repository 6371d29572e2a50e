// Cryptographic helpers over libsodium.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace shell::crypto {

// Fills the buffer from the operating system's secure random source.
void random_bytes(std::span<uint8_t> out);

std::array<uint8_t, 32> sha256(std::string_view data);

// Base64 with the URL-safe alphabet and no padding.
std::string base64url_encode(std::span<const uint8_t> data);
// Standard Base64 with padding.
std::string base64_encode(std::span<const uint8_t> data);

}  // namespace shell::crypto
