/*
 * Parses minisign public keys and signature files and checks bytes or an open file against them
 * with libsodium. Each file is split into lines, blank lines at the end are dropped, and the
 * Base64 lines are decoded into fixed-layout binary records of a two-byte algorithm tag, an
 * eight-byte key id and the key or signature. Each verification runs check_key first (libsodium
 * initialised, key ids equal), then the Ed25519 check over the message or its hash, then the
 * global signature over the signature and trusted comment. The trusted comment's fields can be
 * read afterwards with field_values.
 */
#include "updater/minisign.h"

#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "updater/texts.h"

namespace shell::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";
// Binary layouts after Base64 decoding: tag, key id, then a 32-byte key or a 64-byte signature.
constexpr size_t kKeyBytes = 2 + 8 + 32;
constexpr size_t kSignatureBytes = 2 + 8 + 64;

Error bad_key() { return fail(kBadKey); }
Error bad_signature() { return fail(kBadSignature); }
Error refused() { return fail(kSignatureMismatch); }

// sodium_init runs once, on the first call; a function-local static is initialised under the
// language's thread-safety guarantee, and every later call only reads the stored result.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Standard Base64 of exactly `size` bytes; nothing else may follow.
std::optional<std::vector<uint8_t>> decode_base64(std::string_view text, size_t max_size) {
  // Decodes at most max_size bytes and fails unless the whole text was used. Callers pass one byte
  // more than they accept, so an over-long record still decodes and is then refused by their own
  // size check.
  if (!sodium_ready()) return std::nullopt;
  std::vector<uint8_t> out(max_size);
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The file's lines without their "\n" or "\r\n"; a last line without a line break counts.
std::vector<std::string_view> lines_of(std::string_view text) {
  // Example: "a\r\nb\n" gives {"a", "b"}, because the final "\n" leaves an empty rest that ends
  // the loop; "a\n\n" gives {"a", ""}, and drop_trailing_blank removes the "".
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Blank lines at the end of a file are no content of it.
void drop_trailing_blank(std::vector<std::string_view>& lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

Status check_key(const PublicKey& key, const Signature& signature) {
  if (!sodium_ready()) return fail(kCryptoUnavailable);
  // Compares the first eight bytes of both ids; a signature made with another key is refused
  // before any cryptographic check.
  if (!std::equal(key.key_id.begin(), key.key_id.end(), signature.key_id.begin())) {
    return fail(kOtherKey);
  }
  return ok();
}

// The global signature covers the file's signature followed by the trusted comment.
Status check_trusted_comment(const PublicKey& key, const Signature& signature) {
  // The message is the 64 raw signature bytes followed by the trusted comment text without a line
  // break.
  std::vector<uint8_t> message(signature.signature.begin(), signature.signature.end());
  message.insert(message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), message.data(), message.size(),
                                  key.key.data()) != 0) {
    return fail(kTrustedCommentMismatch);
  }
  return ok();
}

Status check_message(const PublicKey& key, const Signature& signature, const uint8_t* data, size_t size) {
  // The file's signature is checked first, and the global signature only once it matches.
  if (crypto_sign_verify_detached(signature.signature.data(), data, size, key.key.data()) != 0)
    return refused();
  return check_trusted_comment(key, signature);
}

// Owns a read-only mapping and unmaps it on every return path. It stays MAP_FAILED, and nothing is
// unmapped, when the file is empty and never mapped.
struct Mapping {
  void* address = MAP_FAILED;
  size_t size = 0;
  ~Mapping() {
    if (address != MAP_FAILED) munmap(address, size);
  }
};

}  // namespace

Result<PublicKey> parse_public_key_file(std::string_view text) {
  auto lines = lines_of(text);
  drop_trailing_blank(lines);
  // An untrusted comment line is optional; with it, exactly two lines must remain, and without it,
  // one.
  if (lines.size() == 2 && lines[0].starts_with(kUntrusted)) lines.erase(lines.begin());
  if (lines.size() != 1) return bad_key();
  auto raw = decode_base64(lines[0], kKeyBytes + 1);
  // Only the "Ed" tag is accepted for keys; bytes 2 to 9 are the key id and 10 to 41 the key.
  if (!raw || raw->size() != kKeyBytes || (*raw)[0] != 'E' || (*raw)[1] != 'd') return bad_key();
  PublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

Result<PublicKey> parse_public_key_base64(std::string_view base64) {
  // The decoded length is always below the Base64 length, so the text's size is a large enough
  // limit.
  auto file = decode_base64(base64, base64.size());
  if (!file) return bad_key();
  return parse_public_key_file(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

Result<Signature> parse_signature_file(std::string_view text) {
  auto lines = lines_of(text);
  drop_trailing_blank(lines);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return bad_signature();
  }
  auto raw = decode_base64(lines[1], kSignatureBytes + 1);
  auto global = decode_base64(lines[3], 65);
  if (!raw || raw->size() != kSignatureBytes || !global || global->size() != 64) return bad_signature();
  Signature signature;
  if ((*raw)[0] != 'E' || ((*raw)[1] != 'd' && (*raw)[1] != 'D')) {
    return fail(kUnknownAlgorithm);
  }
  // "D" selects the form in which the file's BLAKE2b hash, not the file itself, was signed.
  signature.prehashed = (*raw)[1] == 'D';
  std::copy_n(raw->begin() + 2, 8, signature.key_id.begin());
  std::copy_n(raw->begin() + 10, 64, signature.signature.begin());
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::copy_n(global->begin(), 64, signature.global_signature.begin());
  return signature;
}

Result<Signature> parse_signature_base64(std::string_view base64) {
  auto file = decode_base64(base64, base64.size());
  if (!file) return bad_signature();
  return parse_signature_file(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

Status verify_bytes(const PublicKey& key, const Signature& signature, std::string_view bytes) {
  if (auto checked = check_key(key, signature); !checked) return checked;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (!signature.prehashed) return check_message(key, signature, data, bytes.size());
  std::array<uint8_t, crypto_generichash_BYTES_MAX> hash{};
  // Unkeyed BLAKE2b with the maximum output length, 64 bytes, matching what the streaming path of
  // verify_file produces.
  crypto_generichash(hash.data(), hash.size(), data, bytes.size(), nullptr, 0);
  return check_message(key, signature, hash.data(), hash.size());
}

Status verify_file(const PublicKey& key, const Signature& signature, int fd) {
  if (auto checked = check_key(key, signature); !checked) return checked;
  const auto unreadable = [] { return fail(kDownloadUnreadable); };
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return unreadable();
  // Only regular files are accepted, so st_size is the length to map.
  const auto size = static_cast<size_t>(info.st_size);
  if (!signature.prehashed) {
    // The legacy form signs the whole file in one piece.
    Mapping map;
    // A zero-length mapping cannot be made, so an empty file is checked as a null pointer with
    // size 0.
    if (size > 0) {
      map.size = size;
      map.address = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (map.address == MAP_FAILED) return unreadable();
    }
    const uint8_t* data = size > 0 ? static_cast<const uint8_t*>(map.address) : nullptr;
    return check_message(key, signature, data, size);
  }
  crypto_generichash_state state;
  // The file is read in 1 MiB pieces from offset 0 with pread, so the descriptor's own position is
  // neither used nor moved.
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<uint8_t> buffer(size_t{1} << 20);
  for (off_t offset = 0;;) {
    ssize_t n = pread(fd, buffer.data(), buffer.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return unreadable();
    if (n == 0) break;
    crypto_generichash_update(&state, buffer.data(), static_cast<size_t>(n));
    offset += n;
  }
  std::array<uint8_t, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return check_message(key, signature, hash.data(), hash.size());
}

// Example: trusted comment "timestamp:1 file:program" with name "file" gives {"program"}.
// "files:x" does not match, since the character after the name must be ':'. "file:" gives an empty
// value.
std::vector<std::string_view> field_values(const Signature& signature, std::string_view name) {
  std::vector<std::string_view> values;
  std::string_view rest = signature.trusted_comment;
  while (!rest.empty()) {
    size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const std::string_view field = rest.substr(0, rest.find_first_of(" \t"));
    if (field.size() > name.size() && field.starts_with(name) && field[name.size()] == ':') {
      values.push_back(field.substr(name.size() + 1));
    }
    rest.remove_prefix(field.size());
  }
  return values;
}

}  // namespace shell::updater
