// Minisign public keys and signatures, verified with libsodium: the algorithm and key id are checked
// first, then the Ed25519 signature over the file (or over its BLAKE2b-512 hash in the pre-hashed
// form), then the global signature over the signature and the trusted comment.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace shell::updater {

using KeyId = std::array<uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED": the signature covers the file's BLAKE2b-512 hash; "Ed": the file
  KeyId key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<uint8_t, 64> global_signature{};
};

// The text of a public-key file ("untrusted comment: ..." then the key line), or the key line alone.
Result<PublicKey> parse_public_key_file(std::string_view text);
// The Base64 text of a whole public-key file, as the compiled-in configuration holds it.
Result<PublicKey> parse_public_key_base64(std::string_view base64);

// The four lines of a signature file.
Result<Signature> parse_signature_file(std::string_view text);
// The Base64 text of a whole signature file, as the update feed carries it.
Result<Signature> parse_signature_base64(std::string_view base64);

// Checks the signature of the bytes and of the trusted comment against the key.
Status verify_bytes(const PublicKey& key, const Signature& signature, std::string_view bytes);
// The same over a file, read in pieces (a legacy signature needs the whole file and maps it).
Status verify_file(const PublicKey& key, const Signature& signature, int fd);

// The values of the trusted comment's fields named `name` ("<name>:<value>"), in order; fields are
// separated by blanks or tabs.
std::vector<std::string_view> field_values(const Signature& signature, std::string_view name);

}  // namespace shell::updater
