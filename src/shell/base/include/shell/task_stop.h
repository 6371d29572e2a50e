// Whether the task running on this thread is to stop: the shell asks its tasks to stop when the
// application ends, and every wait of a task (a one-shot channel, a transfer) gives up at once.
#pragma once

#include <stop_token>

namespace shell {

// The stop token of the worker running this code; a token that never stops on any other thread.
std::stop_token current_task_stop_token();

// Makes `token` the stop token of the tasks that this thread runs (a worker sets it once, at its start).
void set_current_task_stop_token(std::stop_token token);

}  // namespace shell
