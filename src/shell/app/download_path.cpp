#include "shell/download_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "app_texts.h"

namespace shell {
namespace {

constexpr int kMaxAttempts = 10000;

std::string numbered(const std::string& name, int n) {
  if (n == 0) return name;
  // The extension is what follows the last dot, unless the dot starts the name.
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  return name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  size_t slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (char c : suggested) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;
    name += c;
  }
  size_t start = name.find_first_not_of(". ");
  name = start == std::string::npos ? std::string() : name.substr(start);
  if (name.size() > 200) {  // room for " (n)" within the usual 255-byte limit
    name.resize(200);
    // Never leave half a UTF-8 character at the end.
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
    if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
  }
  return name.empty() ? std::string("download") : name;
}

Result<std::string> reserve_download_path(const std::string& dir, const std::string& name) {
  for (int n = 0; n < kMaxAttempts; ++n) {
    std::string path = dir + "/" + numbered(name, n);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) break;
  }
  return fail(kDownloadPathUnavailable);
}

}  // namespace shell
