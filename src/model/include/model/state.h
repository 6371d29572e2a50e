// The one managed application state, shared by reference with every command and handler.
#pragma once

#include <atomic>
#include <string>

#include "shell/http.h"
#include "shell/oneshot.h"

namespace murel {

// The browser sign-in in progress. Moved into and out of its slot, never shared.
struct PendingLogin {
  std::string request_id;                          // 32 ASCII hexadecimal digits, either case, as received
  std::string verifier;                            // a random_token
  shell::MonotonicClock::time_point expires_at;    // creation + 300 s
  shell::MonotonicClock::time_point next_poll_at;  // creation, then 4 s after each pending answer
};

// The one pending close question in the workspace page.
struct CloseChallenge {
  std::string nonce;                        // a random_token the page must echo
  shell::OneshotSender<std::string> reply;  // carries the page's answer to the waiting close guard
};

struct State {
  explicit State(shell::http::Client c) : client(std::move(c)) {}

  shell::http::Client client;
  shell::Slot<PendingLogin> pending_login;
  shell::Slot<CloseChallenge> close_challenge;
  std::atomic<bool> update_in_progress{false};
  std::atomic<bool> update_ready{false};
  std::atomic<bool> confirmations_ready{false};
};

}  // namespace murel
