/*
 * Helpers for the updater tests: a temporary folder removed with its contents, binary file reading
 * and writing, running shell commands, and making minisign keys and signatures with the command
 * named by MUREL_MINISIGN. Key and signature files are written into the test's folder and read
 * back as text.
 */
#include "test_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace updater_test {

TempDir::TempDir() {
  // mkdtemp replaces the trailing XXXXXX in the buffer itself, so after the call the pattern
  // string holds the folder's path.
  std::string pattern = (std::filesystem::temp_directory_path() / "updater-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, std::string_view bytes, int mode) {
  // trunc drops any old content when a file is rewritten, and the chmod after closing sets the
  // mode even on an existing file, whose mode opening it would leave unchanged.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  chmod(path.c_str(), static_cast<mode_t>(mode));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads to the end of the file; a file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int run(const std::string& command) {
  // std::system returns a wait status; a shell ended by a signal maps to -1.
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

KeyPair::KeyPair(const TempDir& dir, std::string_view name)
    : public_file(dir.file(std::string(name) + ".pub")), secret_file(dir.file(std::string(name) + ".key")) {
  // -W makes a key without a password, so signing never waits for a prompt.
  if (run(std::string(MUREL_MINISIGN) + " -G -W -p " + public_file + " -s " + secret_file + " >/dev/null") !=
      0) {
    throw std::runtime_error("minisign -G failed");
  }
}

std::string sign(const KeyPair& key, const std::string& file, std::string_view trusted_comment, bool legacy) {
  const std::string out = file + ".minisig";
  // The trusted comment is placed inside single quotes, so it must not contain a single quote
  // itself; -x names the signature output file and -l asks for the legacy form.
  std::string command = std::string(MUREL_MINISIGN) + " -S -s " + key.secret_file + " -m " + file + " -x " +
                        out + " -t '" + std::string(trusted_comment) + "'" + (legacy ? " -l" : "") +
                        " >/dev/null";
  if (run(command) != 0) throw std::runtime_error("minisign -S failed");
  return read_file(out);
}

}  // namespace updater_test
