// One request in flight: its own easy and multi handles, driven from the caller's thread. The body is
// taken from libcurl one chunk at a time; while a chunk waits for the reader the transfer is paused, so
// no more than one chunk is ever held ahead of the reader.
//
// A request goes on the wire at most once: libcurl would silently send it again on a fresh connection
// when a reused one dies before the answer, so every transfer opens a connection of its own and a second
// start of the same request is refused (see on_request_start). libcurl never follows a redirect itself:
// the client does, with a new transfer per hop.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "curl_handles.h"
#include "shared.h"
#include "shell/http.h"

namespace shell::http {

// How the answer head being read says its body ends, and where it redirects to. A head that names two
// different lengths, or both a length and a transfer coding, can be read more than one way: its body is
// refused. So is a redirect that names two different addresses.
struct HeadFraming {
  bool in_head = false;         // the status line of the head has been read
  uint64_t content_length = 0;  // the first length given
  bool has_length = false;
  bool has_coding = false;
  bool malformed = false;
  bool last_was_framing = false;  // a folded line after a framing header cannot be trusted
  std::optional<std::string> location;
  bool locations_differ = false;

  void start_head() {
    *this = HeadFraming{};
    in_head = true;
  }
  void take_line(std::string_view line);
  bool ambiguous() const { return malformed || (has_length && has_coding); }
};

struct Response::Transfer {
  ~Transfer();

  // Runs the transfer until the answer head is complete (or the transfer ends).
  Result<void, Failure> await_head();
  HttpResult<std::optional<std::string>> next_chunk();

  std::shared_ptr<const Client::Shared> shared;  // outlives the handles below
  detail::MultiPtr multi;
  detail::EasyPtr easy;
  detail::SlistPtr header_list;
  std::string request_body;
  bool stall_limited = false;  // a stall limit is set: a time-out after the handshake is a stall
  bool total_limited = false;  // a total limit is set
  long total_limit_ms = 0;
  bool request_started = false;  // the request has been put on a connection once
  bool head_done = false;
  HeadFraming framing;  // the length headers of the head being read
  int status = 0;
  std::string pending;
  bool has_pending = false;
  bool paused = false;
  bool done = false;
  CURLcode result = CURLE_OK;

 private:
  template <class Ready>
  Result<void, Failure> drive(Ready ready);
  Failure failure_of(CURLcode code) const;
};

int on_request_start(void* user, char*, char*, int, int) noexcept;
size_t on_header_line(char* data, size_t size, size_t count, void* user) noexcept;
size_t on_body_data(char* data, size_t size, size_t count, void* user) noexcept;

}  // namespace shell::http
