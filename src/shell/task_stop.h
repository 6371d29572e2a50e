// Whether the task running on this thread is to stop: the shell asks its tasks to stop when the
// application ends, and every wait of a task (a one-shot channel, a transfer) gives up at once.
#pragma once

#include <stop_token>

namespace shell {

// The stop token of the worker running this code; a token that never stops on any other thread.
std::stop_token current_task_stop_token();

}  // namespace shell
