// The crypto helpers and random_token.
#include "shell/crypto.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "workspace/random_token.h"

namespace {

std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Crypto, Sha256AndBase64urlGiveTheProofKeyChallenge) {
  // The S256 example of the proof-key exchange: verifier -> challenge.
  auto digest = shell::crypto::sha256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
  EXPECT_EQ(shell::crypto::base64url_encode(digest), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  EXPECT_EQ(shell::crypto::base64_encode(shell::crypto::sha256("")),
            "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
}

TEST(Crypto, Base64VariantsDifferInAlphabetAndPadding) {
  struct Case {
    std::string_view input, url, standard;
  };
  for (const Case& c : {Case{"", "", ""}, Case{"f", "Zg", "Zg=="}, Case{"fo", "Zm8", "Zm8="},
                        Case{"foo", "Zm9v", "Zm9v"}, Case{"foob", "Zm9vYg", "Zm9vYg=="},
                        Case{"\xfb\xff\xbf", "-_-_", "+/+/"}, Case{"\xfb\xff", "-_8", "+/8="}}) {
    EXPECT_EQ(shell::crypto::base64url_encode(bytes_of(c.input)), c.url) << c.input;
    EXPECT_EQ(shell::crypto::base64_encode(bytes_of(c.input)), c.standard) << c.input;
  }
}

TEST(RandomToken, Is43UrlSafeCharactersAndNeverRepeats) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string token = murel::random_token();
    ASSERT_EQ(token.size(), 43u);
    EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos)
        << token;
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(RandomToken, WorksFromManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<std::string> tokens(8);
  for (size_t i = 0; i < tokens.size(); ++i)
    threads.emplace_back([&tokens, i] { tokens[i] = murel::random_token(); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::set<std::string>(tokens.begin(), tokens.end()).size(), tokens.size());
}

}  // namespace
