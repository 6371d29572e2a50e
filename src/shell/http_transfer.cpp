#include "shell/http_transfer.h"

#include <utility>

namespace shell::http {

Response::Transfer::~Transfer() {
  // The easy handle must leave the multi handle before either is cleaned up; the unread rest of the
  // body is dropped with the connection.
  if (multi && easy) curl_multi_remove_handle(multi.get(), easy.get());
}

std::string Response::Transfer::describe(CURLcode code) const {
  if (error_text[0] != '\0') return error_text;
  return curl_easy_strerror(code);
}

template <class Ready>
Status Response::Transfer::drive(Ready ready) {
  while (!ready() && !done) {
    int running = 0;
    CURLMcode code = curl_multi_perform(multi.get(), &running);
    if (code != CURLM_OK) return fail(curl_multi_strerror(code));
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
      if (message->msg == CURLMSG_DONE) {
        done = true;
        result = message->data.result;
      }
    }
    if (ready() || done) break;
    // Waits for the socket or for libcurl's own next timer, whichever comes first.
    code = curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    if (code != CURLM_OK) return fail(curl_multi_strerror(code));
  }
  return ok();
}

Status Response::Transfer::await_head() {
  if (auto driven = drive([this] { return head_done; }); !driven) return driven;
  if (head_done) return ok();
  if (result != CURLE_OK) return fail(describe(result));
  // The transfer ended without a blank line after the head; take the status it recorded.
  long code = 0;
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &code);
  if (code < 100) return fail("no answer from the server");
  status = static_cast<int>(code);
  head_done = true;
  return ok();
}

Result<std::optional<std::string>> Response::Transfer::next_chunk() {
  if (!has_pending && paused) {
    // Resuming may hand the held-back data to the body callback at once.
    paused = false;
    CURLcode code = curl_easy_pause(easy.get(), CURLPAUSE_CONT);
    if (code != CURLE_OK) return fail(describe(code));
  }
  if (!has_pending) {
    if (auto driven = drive([this] { return has_pending; }); !driven) return std::move(driven).take_error();
  }
  if (has_pending) {
    has_pending = false;
    return std::optional<std::string>(std::exchange(pending, {}));
  }
  if (result != CURLE_OK) return fail(describe(result));
  return std::optional<std::string>();
}

size_t on_header_line(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Response::Transfer*>(user);
  const size_t length = size * count;
  const bool blank = (length == 2 && data[0] == '\r' && data[1] == '\n') || (length == 1 && data[0] == '\n');
  // Lines after the head are trailers: ignored. A 1xx head is followed by the real one.
  if (!blank || transfer->head_done) return length;
  long code = 0;
  curl_easy_getinfo(transfer->easy.get(), CURLINFO_RESPONSE_CODE, &code);
  if (code < 200) return length;
  if (transfer->follow_redirects && code >= 300 && code < 400) {
    char* next = nullptr;
    curl_easy_getinfo(transfer->easy.get(), CURLINFO_REDIRECT_URL, &next);
    if (next != nullptr) return length;  // the head of the followed address comes later
  }
  transfer->status = static_cast<int>(code);
  transfer->head_done = true;
  return length;
}

size_t on_body_data(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Response::Transfer*>(user);
  const size_t length = size * count;
  if (length == 0) return 0;
  if (transfer->has_pending) {
    // The reader has not taken the last chunk: hold this one back inside libcurl.
    transfer->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  try {
    transfer->pending.assign(data, length);
  } catch (...) {
    return CURL_WRITEFUNC_ERROR;
  }
  transfer->has_pending = true;
  return length;
}

Response::Response(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
Response::Response(Response&&) noexcept = default;
Response& Response::operator=(Response&&) noexcept = default;
Response::~Response() = default;

int Response::status() const { return transfer_ ? transfer_->status : 0; }

std::optional<uint64_t> Response::content_length() const {
  curl_off_t length = -1;
  if (!transfer_ ||
      curl_easy_getinfo(transfer_->easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
      length < 0) {
    return std::nullopt;
  }
  return static_cast<uint64_t>(length);
}

Result<std::optional<std::string>> Response::next_chunk() {
  if (!transfer_) return fail("the answer was moved away");
  return transfer_->next_chunk();
}

}  // namespace shell::http
