/*
 * Each thread holds one stop token: the getter returns what the setter last stored there.
 */
#include "shell/task_stop.h"

namespace shell {
namespace {

thread_local std::stop_token current_stop;

}  // namespace

std::stop_token current_task_stop_token() { return current_stop; }

void set_current_task_stop_token(std::stop_token token) { current_stop = std::move(token); }

}  // namespace shell
