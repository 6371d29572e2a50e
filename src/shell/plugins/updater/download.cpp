/*
 * Streams an HTTP body into an unnamed file inside a private cache folder, enforcing size limits
 * as it goes. download_to sends the request, checks the status and any announced length, and opens
 * the file through open_unnamed. It then reads chunks with next_chunk and writes each one through
 * DownloadWriter, the only code that advances the file's size. The caller gets the file as a
 * shared pointer.
 */
#include "updater/download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "updater/texts.h"

namespace shell::updater {

DownloadedFile::~DownloadedFile() {
  if (fd_ >= 0) close(fd_);
}

// Appends chunks to the file, retrying short writes.
class DownloadWriter {
 public:
  explicit DownloadWriter(DownloadedFile& file) : file_(file) {}
  bool write(std::string_view chunk) {
    while (!chunk.empty()) {
      // A write interrupted by a signal is retried. A write of zero bytes makes no progress and
      // counts as a failure, so the loop cannot spin forever.
      ssize_t n = ::write(file_.fd_, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      chunk.remove_prefix(static_cast<size_t>(n));
      file_.size_ += static_cast<uint64_t>(n);
    }
    return true;
  }

 private:
  DownloadedFile& file_;
};

namespace {

Error failed(std::string_view why) { return fail(download_failed(why)); }

Result<std::shared_ptr<DownloadedFile>> open_unnamed(const std::string& dir) {
  if (auto made = make_private_dir(dir); !made) return std::move(made).take_error();
  std::string name = dir + "/download-XXXXXX";
  // mkostemp replaces the XXXXXX in `name` with a unique suffix. O_CLOEXEC keeps the descriptor
  // out of any program started later.
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return failed(kCacheRefusesFile);
  auto file = std::make_shared<DownloadedFile>(fd);
  unlink(name.c_str());
  return file;
}

}  // namespace

Status make_private_dir(const std::string& dir) {
  // The search starts at index 1, so a leading slash does not make an empty first component. For
  // "/a/b" it makes "/a", then "/a/b". A folder that already exists is accepted at every step.
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    std::string part = dir.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return fail(folder_not_made(part));
    }
    if (slash == std::string::npos) break;
  }
  return ok();
}

Result<std::shared_ptr<DownloadedFile>> download_to(const http::Client& client, const std::string& url,
                                                    const std::string& dir, const DownloadLimits& limits,
                                                    const DownloadEvents& events,
                                                    const std::atomic<bool>& cancelled) {
  http::Request request;
  request.url = url;
  http::RequestLimits no_total_limit{.total_timeout = std::chrono::milliseconds(0),
                                     .stall_timeout = limits.stall};
  auto response = client.send(request, no_total_limit);
  if (!response) return failed(request_failure(response.error()));
  if (response->status() < 200 || response->status() > 299) {
    return failed(server_answered(response->status()));
  }
  std::optional<uint64_t> total = response->content_length();
  // The announced length is checked before any file is made. The loop checks again because the
  // length may be missing.
  if (total && *total > limits.max_bytes) return failed(kFileTooLarge);
  auto file = open_unnamed(dir);
  if (!file) return file;
  DownloadWriter writer(**file);
  if (events.started) events.started(total);
  while (true) {
    // Cancellation is looked at once per chunk, so it takes effect before the next read.
    if (cancelled) return failed(kDownloadCancelled);
    auto chunk = response->next_chunk();
    if (!chunk) return failed(request_failure(chunk.error()));
    if (!*chunk) break;
    // The check comes before the write, so the file never grows past the limit. For example, with
    // 10 bytes of room left, a 20-byte chunk fails and nothing of it is written.
    if ((*file)->size() + (*chunk)->size() > limits.max_bytes) return failed(kFileTooLarge);
    if (!writer.write(**chunk)) return failed(kCacheFull);
    if (events.progress) events.progress((*chunk)->size());
  }
  // With a length announced, the body must match it exactly; a short body means the connection
  // ended early.
  if (total && (*file)->size() != *total) return failed(kFileIncomplete);
  if (events.finished) events.finished();
  return file;
}

}  // namespace shell::updater
