// One request in flight: its own easy and multi handles, driven from the caller's thread. The body is
// taken from libcurl one chunk at a time; while a chunk waits for the reader the transfer is paused, so
// no more than one chunk is ever held ahead of the reader.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/http.h"
#include "shell/http_curl.h"
#include "shell/http_shared.h"

namespace shell::http {

struct Response::Transfer {
  ~Transfer();

  // Runs the transfer until the answer head is complete (or the transfer ends).
  Status await_head();
  Result<std::optional<std::string>> next_chunk();

  std::shared_ptr<const Client::Shared> shared;  // outlives the handles below
  detail::MultiPtr multi;
  detail::EasyPtr easy;
  detail::SlistPtr header_list;
  std::string request_body;
  char error_text[CURL_ERROR_SIZE] = {};

  bool follow_redirects = false;
  bool head_done = false;
  int status = 0;
  std::string pending;
  bool has_pending = false;
  bool paused = false;
  bool done = false;
  CURLcode result = CURLE_OK;

 private:
  template <class Ready>
  Status drive(Ready ready);
  std::string describe(CURLcode code) const;
};

size_t on_header_line(char* data, size_t size, size_t count, void* user) noexcept;
size_t on_body_data(char* data, size_t size, size_t count, void* user) noexcept;

}  // namespace shell::http
