/*
 * Tests minisign signature parsing and verification: keys and signatures are read from their text
 * or base64 forms, verify_bytes checks a buffer, verify_file checks an open descriptor, and
 * field_values reads named fields of the trusted comment. Keys and signatures are made by the real
 * minisign command through the test_files helpers, in both the pre-hashed and the legacy form. The
 * fixture's check runs each signature through both verifiers and fails the test if they disagree,
 * so every case covers both paths. edit_line builds damaged signatures by decoding one base64
 * line, changing its raw bytes and encoding it again.
 */
#include "updater/minisign.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_files.h"

namespace shell::updater {
namespace {

using updater_test::KeyPair;
using updater_test::TempDir;

// The base64 line `index` of a signature file decoded, changed by `edit`, and written back.
std::string edit_line(const std::string& file, size_t index, void (*edit)(std::vector<uint8_t>&)) {
  // Lines are kept without their newlines and rejoined below with one newline each, so a file that
  // ends in a newline comes back with the same layout.
  std::vector<std::string> lines;
  for (size_t start = 0; start < file.size();) {
    size_t end = file.find('\n', start);
    lines.push_back(file.substr(start, end - start));
    start = end + 1;
  }
  // Decoded data is never longer than its base64 text, so the text's length is enough room; length
  // receives the real decoded size.
  std::vector<uint8_t> raw(lines[index].size());
  size_t length = 0;
  sodium_base642bin(raw.data(), raw.size(), lines[index].data(), lines[index].size(), nullptr, &length,
                    nullptr, sodium_base64_VARIANT_ORIGINAL);
  raw.resize(length);
  edit(raw);
  // sodium_base64_ENCODED_LEN counts the terminating NUL that sodium_bin2base64 writes, which is
  // why the last character is dropped after encoding.
  std::string encoded(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), raw.data(), raw.size(), sodium_base64_VARIANT_ORIGINAL);
  encoded.resize(encoded.size() - 1);
  lines[index] = encoded;
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// Opens the path itself so that verify_file runs on a real file descriptor, and closes it before
// returning.
Status verify_through_file(const PublicKey& key, const Signature& signature, const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  Status status = verify_file(key, signature, fd);
  close(fd);
  return status;
}

class Minisign : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    // Larger than one read of the verifier, so that the pre-hashed form is hashed in pieces.
    release_bytes.assign(3 * 1024 * 1024 + 17, 'x');
    // Byte i is i * 31 mod 251, a pattern that repeats every 251 bytes, so pieces at different
    // offsets have different contents and a piece hashed twice or out of order changes the result.
    for (size_t i = 0; i < release_bytes.size(); ++i) release_bytes[i] = static_cast<char>(i * 31 % 251);
    release = dir.file("program");
    updater_test::write_file(release, release_bytes, 0755);
    auto parsed = parse_public_key_file(key.public_text());
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    public_key = *parsed;
  }

  Status check(const std::string& signature_text, const std::string& bytes) {
    auto signature = parse_signature_file(signature_text);
    // A parse failure is returned as it is, and neither verifier runs.
    if (!signature) return std::move(signature).take_error();
    Status in_memory = verify_bytes(public_key, *signature, bytes);
    std::string path = dir.file("checked");
    updater_test::write_file(path, bytes);
    Status from_file = verify_through_file(public_key, *signature, path);
    // The two verifiers must agree; the file path's result is returned for the test's own
    // assertion.
    EXPECT_EQ(in_memory.ok(), from_file.ok()) << in_memory.error() << " / " << from_file.error();
    return from_file;
  }

  TempDir dir;
  // Declared after dir because members are built in declaration order and KeyPair writes its key
  // files into dir.
  KeyPair key{dir};
  std::string release_bytes, release;
  PublicKey public_key;
};

TEST_F(Minisign, AcceptsBothFormsMadeByTheCommand) {
  // With legacy true minisign writes the "Ed" form, so prehashed must be the opposite of legacy.
  for (bool legacy : {false, true}) {
    std::string text = updater_test::sign(key, release, "version:0.4.0 file:program", legacy);
    auto signature = parse_signature_file(text);
    ASSERT_TRUE(signature.ok()) << signature.error();
    EXPECT_EQ(signature->prehashed, !legacy);
    EXPECT_EQ(signature->trusted_comment, "version:0.4.0 file:program");
    EXPECT_TRUE(check(text, release_bytes).ok()) << (legacy ? "legacy" : "pre-hashed");
  }
}

TEST_F(Minisign, RefusesWhatTheKeyDidNotSign) {
  KeyPair other(dir, "other");
  std::string flipped = release_bytes;
  // Flips the lowest bit of the middle byte, well inside the signed data.
  flipped[flipped.size() / 2] ^= 1;
  for (bool legacy : {false, true}) {
    const std::string good = updater_test::sign(key, release, "version:0.4.0", legacy);
    const struct {
      const char* name;
      std::string signature;
      std::string bytes;
    } cases[] = {
        {"a tampered byte", good, flipped},
        {"a byte added", good, release_bytes + "!"},
        {"the last byte cut", good, release_bytes.substr(0, release_bytes.size() - 1)},
        {"another key", updater_test::sign(other, release, "version:0.4.0", legacy), release_bytes},
        {"another key id", edit_line(good, 1, [](std::vector<uint8_t>& raw) { raw[2] ^= 0xff; }),
         release_bytes},
        {"the signature changed", edit_line(good, 1, [](std::vector<uint8_t>& raw) { raw[40] ^= 1; }),
         release_bytes},
        {"the other form's algorithm",
         edit_line(good, 1, [](std::vector<uint8_t>& raw) { raw[1] = raw[1] == 'D' ? 'd' : 'D'; }),
         release_bytes},
        {"an unknown algorithm", edit_line(good, 1, [](std::vector<uint8_t>& raw) { raw[1] = 'X'; }),
         release_bytes},
        {"a tampered trusted comment",
         std::string(good).replace(good.find("version:0.4.0"), 13, "version:9.9.9"), release_bytes},
        {"the global signature changed", edit_line(good, 3, [](std::vector<uint8_t>& raw) { raw[0] ^= 1; }),
         release_bytes},
    };
    // Every case must fail on both paths, since check also compares the in-memory and file
    // results.
    for (const auto& c : cases) {
      EXPECT_FALSE(check(c.signature, c.bytes).ok()) << c.name << (legacy ? " (legacy)" : " (pre-hashed)");
    }
  }
}

TEST_F(Minisign, RefusesAKeyWithTheSameIdButOtherBytes) {
  std::string text = updater_test::sign(key, release, "version:0.4.0");
  PublicKey forged = public_key;
  // Keeps the key id of the signing key but changes one bit of the key itself, so matching a key
  // by its id alone is not enough to verify.
  forged.key[0] ^= 1;
  auto signature = parse_signature_file(text);
  ASSERT_TRUE(signature.ok());
  EXPECT_FALSE(verify_bytes(forged, *signature, release_bytes).ok());
}

TEST_F(Minisign, ReadsTheTrustedCommentsFieldsByName) {
  // The comment mixes tabs with single and double spaces, includes names that only contain
  // "version", an empty value, and a bare word with no colon.
  auto signature = parse_signature_file(updater_test::sign(
      key, release, "timestamp:1\tversion:0.4.0 file:x  versionx:9 aversion:8 version: file"));
  ASSERT_TRUE(signature.ok());
  using Values = std::vector<std::string_view>;
  // "version:" with nothing after it gives an empty value; "versionx:9" and "aversion:8" do not
  // count, the bare "file" is no field, and a name that never appears yields nothing.
  EXPECT_EQ(field_values(*signature, "version"), (Values{"0.4.0", ""}));
  EXPECT_EQ(field_values(*signature, "file"), (Values{"x"}));
  EXPECT_EQ(field_values(*signature, "timestamp"), (Values{"1"}));
  EXPECT_TRUE(field_values(*signature, "hashed").empty());
}

TEST_F(Minisign, ReadsKeysAndSignaturesInTheirBase64Form) {
  const std::string pub = key.public_text();
  // Encodes the whole text of a key or signature file as one base64 string, dropping the NUL that
  // ENCODED_LEN counts.
  auto encode = [](const std::string& text) {
    std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                      text.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
  };
  auto from_base64 = parse_public_key_base64(encode(pub));
  ASSERT_TRUE(from_base64.ok()) << from_base64.error();
  EXPECT_EQ(from_base64->key, public_key.key);
  const std::string text = updater_test::sign(key, release, "version:0.4.0");
  auto signature = parse_signature_base64(encode(text));
  ASSERT_TRUE(signature.ok()) << signature.error();
  EXPECT_TRUE(verify_bytes(public_key, *signature, release_bytes).ok());

  // Refused: empty text, characters outside base64, a valid encoding of an incomplete file, one
  // extra character, and a key file cut short by 10 bytes; each must fail both as a key and as a
  // signature.
  for (const std::string& bad : {std::string(""), std::string("!!!!"), encode("untrusted comment: x\n"),
                                 encode(pub) + "A", encode(pub.substr(0, pub.size() - 10))}) {
    EXPECT_FALSE(parse_public_key_base64(bad).ok()) << bad;
    EXPECT_FALSE(parse_signature_base64(bad).ok()) << bad;
  }
  // A signature file cut off before its trusted comment line must be refused.
  EXPECT_FALSE(parse_signature_file(text.substr(0, text.rfind("trusted comment"))).ok());
}

}  // namespace
}  // namespace shell::updater
