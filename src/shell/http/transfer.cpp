#include "transfer.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stop_token>
#include <utility>

#include "shell/task_stop.h"

namespace shell::http {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

bool is_named(std::string_view name, std::string_view lower) {
  return name.size() == lower.size() &&
         std::equal(name.begin(), name.end(), lower.begin(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == y; });
}

// The length a value gives, or nothing when it is not a length that fits 63 bits.
std::optional<uint64_t> length_of(std::string_view value) {
  if (value.empty()) return std::nullopt;
  uint64_t length = 0;
  for (unsigned char c : value) {
    if (std::isdigit(c) == 0 || length > (uint64_t{1} << 59)) return std::nullopt;
    length = length * 10 + (c - '0');
  }
  return length;
}

}  // namespace

void HeadFraming::take_line(std::string_view line) {
  if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    malformed = malformed || last_was_framing;  // folded onto the previous header line
    return;
  }
  const size_t colon = line.find(':');
  const std::string_view name = trim(line.substr(0, colon));
  const std::string_view value =
      colon == std::string_view::npos ? std::string_view() : trim(line.substr(colon + 1));
  last_was_framing = false;
  if (is_named(name, "location")) {
    last_was_framing = true;
    if (location && *location != value) locations_differ = true;
    location = std::string(value);
  } else if (is_named(name, "transfer-encoding")) {
    has_coding = true;
    last_was_framing = true;
  } else if (is_named(name, "content-length")) {
    last_was_framing = true;
    // "5, 5" repeats one length and may stand; any two different lengths may not.
    std::string_view rest = value;
    do {
      const size_t comma = rest.find(',');
      const auto length = length_of(trim(rest.substr(0, comma)));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      if (!length || (has_length && *length != content_length)) {
        malformed = true;
        return;
      }
      content_length = *length;
      has_length = true;
    } while (!rest.empty());
  }
}

Response::Transfer::~Transfer() {
  // The easy handle must leave the multi handle before either is cleaned up; the unread rest of the
  // body is dropped with the connection.
  if (multi && easy) curl_multi_remove_handle(multi.get(), easy.get());
}

Failure Response::Transfer::failure_of(CURLcode code) const {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
      return Failure::not_https;
    case CURLE_URL_MALFORMAT:
      return Failure::bad_request;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY:
      return Failure::proxy;
    case CURLE_COULDNT_RESOLVE_HOST:
      return Failure::name_not_resolved;
    case CURLE_COULDNT_CONNECT:
      return Failure::connection_refused;
    case CURLE_OPERATION_TIMEDOUT: {
      // The stall limit is libcurl's low-speed limit, which also ends with a time-out: once the TLS
      // handshake is done and the total limit (if any) has not run out, that is what ended it.
      curl_off_t handshake = 0;
      curl_off_t spent = 0;
      curl_easy_getinfo(easy.get(), CURLINFO_APPCONNECT_TIME_T, &handshake);
      curl_easy_getinfo(easy.get(), CURLINFO_TOTAL_TIME_T, &spent);
      const bool total_ran_out = total_limited && spent / 1000 >= total_limit_ms;
      return stall_limited && handshake > 0 && !total_ran_out ? Failure::stalled : Failure::timed_out;
    }
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return Failure::tls;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP_RETURNED_ERROR:
      return Failure::bad_answer;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_WRITE_ERROR:
    case CURLE_FAILED_INIT:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_NOT_BUILT_IN:
      return Failure::internal;
    default:
      // The connection broke (nothing came, a send or receive failed, the body ended early, or the
      // request would have gone out a second time).
      return Failure::connection_lost;
  }
}

template <class Ready>
Result<void, Failure> Response::Transfer::drive(Ready ready) {
  // When the application ends, the task stops waiting for the network at once.
  std::stop_token stop = current_task_stop_token();
  std::stop_callback wake(stop, [this] { curl_multi_wakeup(multi.get()); });
  while (!ready() && !done) {
    if (stop.stop_requested()) return Failure::ending;
    int running = 0;
    CURLMcode code = curl_multi_perform(multi.get(), &running);
    if (code != CURLM_OK) return Failure::internal;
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
    if (code != CURLM_OK) return Failure::internal;
  }
  return {};
}

Result<void, Failure> Response::Transfer::await_head() {
  if (auto driven = drive([this] { return head_done; }); !driven) return driven;
  if (head_done) return {};
  if (result != CURLE_OK) return failure_of(result);
  // The transfer ended without a blank line after the head; take the status it recorded.
  long code = 0;
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &code);
  if (code < 100) return Failure::connection_lost;
  status = static_cast<int>(code);
  head_done = true;
  return {};
}

HttpResult<std::optional<std::string>> Response::Transfer::next_chunk() {
  if (framing.ambiguous()) return Failure::bad_answer;
  if (!has_pending && paused) {
    // Resuming may hand the held-back data to the body callback at once.
    paused = false;
    CURLcode code = curl_easy_pause(easy.get(), CURLPAUSE_CONT);
    if (code != CURLE_OK) return failure_of(code);
  }
  if (!has_pending) {
    if (auto driven = drive([this] { return has_pending; }); !driven) return driven.error();
  }
  if (has_pending) {
    has_pending = false;
    return std::optional<std::string>(std::exchange(pending, {}));
  }
  if (result != CURLE_OK) return failure_of(result);
  return std::optional<std::string>();
}

int on_request_start(void* user, char*, char*, int, int) noexcept {
  auto* transfer = static_cast<Response::Transfer*>(user);
  // A second start is libcurl repeating the request after a connection died: refused, so the request
  // fails instead of reaching the server twice.
  if (transfer->request_started) return CURL_PREREQFUNC_ABORT;
  transfer->request_started = true;
  return CURL_PREREQFUNC_OK;
}

size_t on_header_line(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Response::Transfer*>(user);
  const size_t length = size * count;
  // Lines after the head are trailers: ignored.
  if (transfer->head_done) return length;
  const std::string_view line(data, length);
  const bool blank = line == "\r\n" || line == "\n";
  if (!blank) {
    // The first line of each head is its status line; a 1xx or followed head comes before the real one.
    if (!transfer->framing.in_head) {
      transfer->framing.start_head();
    } else {
      transfer->framing.take_line(line);
    }
    return length;
  }
  transfer->framing.in_head = false;
  long code = 0;
  curl_easy_getinfo(transfer->easy.get(), CURLINFO_RESPONSE_CODE, &code);
  if (code < 200) return length;
  const bool ambiguous = transfer->framing.ambiguous();
  transfer->status = static_cast<int>(code);
  transfer->head_done = true;
  // The head stands; its body is never read, so no bytes of it can be taken for an answer.
  return ambiguous ? 0 : length;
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

HttpResult<std::optional<std::string>> Response::next_chunk() {
  if (!transfer_) return Failure::internal;
  return transfer_->next_chunk();
}

}  // namespace shell::http
