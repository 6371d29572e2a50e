// What start-up does for the control page's first session check while the page loads, when a session
// is stored: it starts the workspace's web process (its webview loads no page) and sends the session
// check, so that the first restore_session finds the process running and takes that check's answer
// instead of sending one of its own. Nothing else is sent. The first session check that opens no
// workspace lets the process go.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

#include "shell/app.h"
#include "shell/json.h"
#include "shell/oneshot.h"
#include "shell/result.h"

namespace murel {

// Managed by start-up.
struct RestoreAhead {
  // The session check sent ahead, made with the token of this digest.
  struct Check {
    std::array<uint8_t, 32> token_digest{};
    shell::MonotonicClock::time_point sent;
    shell::OneshotReceiver<std::optional<shell::Result<shell::Json>>> answer;
  };

  bool looked = false;  // main thread only: the look at the credential store has ended

  // Locked only for one put, take or comparison.
  std::mutex mutex;
  bool ended = false;  // a session check has ended: nothing more starts or is taken ahead
  std::optional<Check> check;
};

// Start-up: reads the credential store on a worker and, when a token is stored, starts the workspace's
// web process and the session check.
void start_restore_ahead(const shell::AppHandle& app);

}  // namespace murel
