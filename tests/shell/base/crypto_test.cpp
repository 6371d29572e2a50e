// The crypto helpers.
#include "shell/crypto.h"

#include <gtest/gtest.h>

namespace {

// Views the text's bytes in place without copying, so the span is only valid while the viewed
// characters live.
std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Crypto, Sha256AndBase64urlGiveTheProofKeyChallenge) {
  // The S256 example of the proof-key exchange: verifier -> challenge.
  auto digest = shell::crypto::sha256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
  // A 32-byte digest is 10 full three-byte groups, giving 40 characters, plus 2 leftover bytes,
  // giving 3 more. The url variant stops at 43 characters, while the standard form on the next
  // line pads to 44 with one '='.
  EXPECT_EQ(shell::crypto::base64url_encode(digest), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  EXPECT_EQ(shell::crypto::base64_encode(shell::crypto::sha256("")),
            "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
}

TEST(Crypto, Base64VariantsDifferInAlphabetAndPadding) {
  struct Case {
    std::string_view input, url, standard;
  };
  // Padding follows the leftover bytes: "foob" is one full group plus one byte, so 4+2=6
  // characters, or 8 with "==". The last two inputs produce the characters where the two alphabets
  // differ.
  for (const Case& c : {Case{"", "", ""}, Case{"f", "Zg", "Zg=="}, Case{"fo", "Zm8", "Zm8="},
                        Case{"foo", "Zm9v", "Zm9v"}, Case{"foob", "Zm9vYg", "Zm9vYg=="},
                        Case{"\xfb\xff\xbf", "-_-_", "+/+/"}, Case{"\xfb\xff", "-_8", "+/8="}}) {
    EXPECT_EQ(shell::crypto::base64url_encode(bytes_of(c.input)), c.url) << c.input;
    EXPECT_EQ(shell::crypto::base64_encode(bytes_of(c.input)), c.standard) << c.input;
  }
}

}  // namespace
