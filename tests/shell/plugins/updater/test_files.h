// Temporary folders, files and minisign keys for the update client tests.
#pragma once

#include <string>
#include <string_view>

namespace updater_test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

void write_file(const std::string& path, std::string_view bytes, int mode = 0644);
std::string read_file(const std::string& path);
// Runs a shell command line; its exit status.
int run(const std::string& command);

// A minisign key pair made by the minisign command (no password).
struct KeyPair {
  explicit KeyPair(const TempDir& dir, std::string_view name = "key");
  std::string public_file, secret_file;
  std::string public_text() const { return read_file(public_file); }
};

// Signs `file` with minisign; `legacy` makes the "Ed" form. Returns the signature file's text.
std::string sign(const KeyPair& key, const std::string& file, std::string_view trusted_comment,
                 bool legacy = false);

}  // namespace updater_test
