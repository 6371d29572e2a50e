/*
 * Runs a loopback TLS server that answers each request from a per-path table of raw HTTP answers
 * and records the head of every request it gets. The constructor fills the table so that a sign-in
 * reaches the pending state and a session check succeeds. Tests replace answers with answer() and
 * add hooks with before_answer() while the server runs. Both take the same mutex that handle()
 * takes on the server's thread. requests_to() filters the recorded heads by the path that
 * request_path() cuts from each request line.
 */
#include "fake_api.h"

#include <utility>

#include "shell/json.h"

namespace murel::testing {

// server_ is declared after mutex_, the two maps and requests_, so they are all built before the
// server and its handler exist.
FakeApi::FakeApi() : server_(certs_dir(), [this](Exchange& exchange) { handle(exchange); }) {
  // The authorize path is kConnect plus the same id, the only form the start checks accept.
  answer("/api/desktop/start",
         start_answer(kRequestId, std::string("/desktop/connect?request=") + kRequestId));
  answer("/api/desktop/exchange", http_answer(200, R"({"pending":true})"));
  answer("/api/session", http_answer(200, R"({"authenticated":true})"));
}

void FakeApi::answer(const std::string& path, std::string raw) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(raw);
}

void FakeApi::before_answer(const std::string& path, std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  hooks_[path] = std::move(hook);
}

std::vector<RequestHead> FakeApi::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<RequestHead> FakeApi::requests_to(const std::string& path) const {
  std::vector<RequestHead> found;
  for (auto& head : requests())
    if (request_path(head) == path) found.push_back(head);
  return found;
}

// Copies the answer and the hook under the lock and runs them outside it, so a hook may call
// answer() or before_answer() without locking the non-recursive mutex twice.
void FakeApi::handle(Exchange& exchange) {
  RequestHead head = parse_request(exchange.request());
  const std::string path = request_path(head);
  std::string raw = http_answer(404, R"({"error":"not found"})");
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the hook runs, so a request counts even when its hook changes later answers.
    requests_.push_back(head);
    if (auto found = answers_.find(path); found != answers_.end()) raw = found->second;
    if (auto found = hooks_.find(path); found != hooks_.end()) hook = found->second;
  }
  if (hook) hook();
  exchange.send(raw);
}

// For "POST /api/desktop/start HTTP/1.1", begin is 5 and the next space is at 23, giving the 18
// characters "/api/desktop/start". A line with no space gives begin 0 and the whole line.
std::string request_path(const RequestHead& head) {
  size_t begin = head.line.find(' ') + 1;
  return head.line.substr(begin, head.line.find(' ', begin) - begin);
}

std::string start_answer(const std::string& request_id, const std::string& authorize_path) {
  return http_answer(200, shell::Json{{"request_id", request_id}, {"authorize_path", authorize_path}}.dump());
}

}  // namespace murel::testing
