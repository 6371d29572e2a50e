/*
 * Tests release_file_name and is_release_file_form, which fill in and validate a release file name
 * pattern, and verify_release, which checks a release's base64 signature against a public key and
 * then checks its trusted comment against the expected version and file name. Signatures come from
 * the real minisign command. Each refusal must return exactly the message release_refused builds
 * from kOtherVersion or kOtherFile.
 */
#include "updater/release.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <string>

#include "test_files.h"
#include "updater/texts.h"

namespace shell::updater {
namespace {

using updater_test::KeyPair;
using updater_test::TempDir;

TEST(ReleaseFile, TheFormIsFilledWithVersionTargetAndArchitecture) {
  // The placeholders are filled from the arguments in order: version, target, arch.
  EXPECT_EQ(release_file_name("program-{{version}}-{{target}}-{{arch}}", "0.3.2", "linux", "x86_64"),
            "program-0.3.2-linux-x86_64");
  // Filled in one pass: a value is not read for placeholders again.
  EXPECT_EQ(release_file_name("{{version}}{{arch}}{{other}}", "{{arch}}", "linux", "x"),
            "{{arch}}x{{other}}");
  EXPECT_TRUE(is_release_file_form("program-{{version}}"));
  // Refused: the empty form, and forms that contain a space, a tab, a slash or a newline.
  for (const char* bad : {"", "a b", "a\tb", "dir/program", "a\nb"})
    EXPECT_FALSE(is_release_file_form(bad)) << bad;
}

// A release validly signed with the key is installed only when its trusted comment holds exactly one
// "version:" field equal to the feed's version and exactly one "file:" field equal to this build's name.
TEST(ReleaseBinding, TheTrustedCommentMustNameThisVersionAndThisBuildsFileOnce) {
  ASSERT_GE(sodium_init(), 0);
  TempDir dir;
  KeyPair key(dir);
  const std::string path = dir.file("release");
  updater_test::write_file(path, std::string(5000, 'r'), 0755);
  auto public_key = parse_public_key_file(key.public_text());
  ASSERT_TRUE(public_key.ok());
  const std::string file = "program-0.3.2-linux-x86_64";
  // The expected messages come from the same function the code under test uses, so the test checks
  // which refusal is given, not its wording.
  const std::string other_version = release_refused(kOtherVersion);
  const std::string other_file = release_refused(kOtherFile);
  // Fields may be separated by spaces or tabs and appear in any order; a missing, empty, repeated
  // or differently named field is refused like a wrong value, and versions are compared as exact
  // text, so 0.3.2-rc.1 does not match 0.3.2.
  const struct {
    const char* comment;
    std::string expected;  // empty: accepted
  } cases[] = {
      {"version:0.3.2 file:program-0.3.2-linux-x86_64", ""},
      {"timestamp:1\tfile:program-0.3.2-linux-x86_64\tversion:0.3.2 hashed", ""},
      {"version:0.3.2 file:program-0.3.2-linux-aarch64", other_file},
      {"version:0.3.2 file:program-0.3.2-windows-x86_64", other_file},
      {"version:0.3.2 file:program-0.3.1-linux-x86_64", other_file},
      {"version:0.3.2", other_file},
      {"version:0.3.2 file:", other_file},
      {"version:0.3.2 file:program-0.3.2-linux-x86_64 file:program-0.3.2-linux-x86_64", other_file},
      {"version:0.3.2 file:program-0.3.2-linux-aarch64 file:program-0.3.2-linux-x86_64", other_file},
      {"version:0.3.2 afile:program-0.3.2-linux-x86_64", other_file},
      {"version:0.3.1 file:program-0.3.2-linux-x86_64", other_version},
      {"version:0.3.2 version:0.3.2 file:program-0.3.2-linux-x86_64", other_version},
      {"version:0.3.1 version:0.3.2 file:program-0.3.2-linux-x86_64", other_version},
      {"file:program-0.3.2-linux-x86_64", other_version},
      {"version:0.3.2-rc.1 file:program-0.3.2-linux-x86_64", other_version},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    Release release;
    // The feed's version, which the trusted comment must name.
    release.version_text = "0.3.2";
    const std::string signature = updater_test::sign(key, path, c.comment);
    std::string encoded(sodium_base64_ENCODED_LEN(signature.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(),
                      reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // The release carries the whole signature file encoded in base64; c_str() ends the text before
    // the NUL that ENCODED_LEN counts.
    release.signature = encoded.c_str();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Status status = verify_release(*public_key, release, file, fd);
    close(fd);
    if (c.expected.empty()) {
      EXPECT_TRUE(status.ok()) << status.error();
    } else {
      // ASSERT stops the case here, so the message is compared only when the status is a failure.
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error(), c.expected);
    }
  }
}

}  // namespace
}  // namespace shell::updater
