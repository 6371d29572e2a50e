// The streamed download of a release into the user's cache folder. The file is removed from the folder
// as soon as it is made and lives only as long as its descriptor: a failed or abandoned download, or a
// crash, leaves nothing behind.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/http.h"
#include "shell/result.h"

namespace shell::updater {

// An open, unnamed file holding downloaded bytes. Closed when the last owner lets it go.
class DownloadedFile {
 public:
  explicit DownloadedFile(int fd) : fd_(fd) {}
  ~DownloadedFile();
  DownloadedFile(const DownloadedFile&) = delete;
  DownloadedFile& operator=(const DownloadedFile&) = delete;
  int fd() const { return fd_; }
  uint64_t size() const { return size_; }

 private:
  friend class DownloadWriter;
  int fd_;
  uint64_t size_ = 0;
};

struct DownloadEvents {
  std::function<void(std::optional<uint64_t> total)> started;
  std::function<void(size_t chunk)> progress;
  std::function<void()> finished;
};

struct DownloadLimits {
  uint64_t max_bytes = uint64_t{512} * 1024 * 1024;
  std::chrono::seconds stall{30};
};

// Makes `dir` (and its parents) when missing; the folders made are private to the user.
Status make_private_dir(const std::string& dir);

// GETs the address and writes the body to a new file in `dir`. Fails on a status other than 2xx, a body
// larger than the limit, a stall, a cancellation or a failed write.
Result<std::shared_ptr<DownloadedFile>> download_to(const http::Client& client, const std::string& url,
                                                    const std::string& dir, const DownloadLimits& limits,
                                                    const DownloadEvents& events,
                                                    const std::atomic<bool>& cancelled);

}  // namespace shell::updater
