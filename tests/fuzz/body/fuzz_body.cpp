// The judging of web application answers over arbitrary statuses and chunk sequences.
//
// Input: two bytes of status, then operations: 'L' n <n bytes> appends a literal chunk; 'F' hi lo c
// appends a chunk of (hi*256+lo)*4 copies of byte c, so that bodies beyond the limit are reachable with
// small inputs. The result must agree with an independent reading of the same bytes by the JSON grammar.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "json_grammar.h"
#include "web_client_body.h"

namespace {

std::vector<std::string> chunks_of(const uint8_t* data, size_t size) {
  std::vector<std::string> chunks;
  size_t at = 0;
  while (at < size) {
    uint8_t op = data[at++];
    if (op == 'F' && at + 3 <= size) {
      size_t count = (static_cast<size_t>(data[at]) * 256 + data[at + 1]) * 4;
      chunks.emplace_back(count, static_cast<char>(data[at + 2]));
      at += 3;
    } else if (at < size) {
      const size_t wanted = data[at++];
      const size_t length = std::min<size_t>(wanted, size - at);
      chunks.emplace_back(reinterpret_cast<const char*>(data + at), length);
      at += length;
    }
  }
  return chunks;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int status = data[0] * 4 + data[1] % 4;  // 0..1023
  const auto chunks = chunks_of(data + 2, size - 2);

  murel::ApiBody body;
  std::string whole;
  bool too_large = false;
  for (const auto& chunk : chunks) {
    const bool crosses = whole.size() + chunk.size() > murel::kApiBodyLimit;
    auto appended = body.append(chunk);
    check(appended.ok() == !crosses);
    check(body.size() <= murel::kApiBodyLimit);
    if (crosses) {
      check(appended.error() == murel::kApiTooLarge);
      too_large = true;
      break;  // the reader stops at the first chunk that crosses the limit
    }
    whole += chunk;
  }
  check(body.size() == whole.size());
  if (too_large) return 0;

  auto verdict = body.judge(status);
  // The oracle reads the grammar on its own; it shares no code with the reader under test.
  const oracle::Verdict expected = oracle::judge_json(whole, shell::kJsonDepthLimit);
  std::string expected_failure;
  if (!expected.valid) {
    expected_failure = murel::kApiNotJson;
  } else if (status < 200 || status >= 300 || expected.ok_is_false) {
    expected_failure = murel::kApiRefused;
  }
  if (expected_failure.empty()) {
    check(verdict.ok());
    const shell::Json& value = *verdict;
    switch (expected.kind) {
      case '{':
        check(value.is_object());
        break;
      case '[':
        check(value.is_array());
        break;
      case '"':
        check(value.is_string());
        break;
      case 'n':
        check(value.is_number());
        break;
      case 't':
        check(value == shell::Json(true));
        break;
      case 'f':
        check(value == shell::Json(false));
        break;
      default:
        check(value.is_null());
        break;
    }
  } else {
    check(!verdict.ok());
    check(verdict.error() == expected_failure);
  }
  return 0;
}
