// Window handles: operations run at once on the main thread and are posted there from other threads.
#include "shell/window.h"

#include "app_core.h"
#include "main_thread.h"
#include "shell/platform_texts.h"

namespace shell {
namespace {

Error window_gone_error() { return fail(kWindowGoneText); }

// Runs a window operation on the main thread. Asked elsewhere, the operation is queued and the Status
// only says whether the message was accepted.
Status window_op(const std::shared_ptr<Window::Impl>& impl, std::function<Status(PlatformWindow&)> op) {
  auto core = impl->core.lock();
  if (!core || !impl->alive) return window_gone_error();
  Platform& platform = core->platform();
  if (platform.on_main_thread()) return op(*impl->native);
  bool posted = platform.post([impl, op = std::move(op)] {
    if (impl->alive) (void)op(*impl->native);
  });
  return posted ? ok() : loop_gone_error();
}

// The same, but a caller on another thread waits for the operation's own answer.
Status answered_op(const std::shared_ptr<Window::Impl>& impl, std::function<Status(PlatformWindow&)> op) {
  auto core = impl->core.lock();
  if (!core || !impl->alive) return window_gone_error();
  return call_on_main<void>(core->platform(), [impl, op = std::move(op)]() -> Status {
    if (!impl->alive) return window_gone_error();
    return op(*impl->native);
  });
}

Status simple_op(const std::shared_ptr<Window::Impl>& impl, void (PlatformWindow::*method)()) {
  return window_op(impl, [method](PlatformWindow& window) {
    (window.*method)();
    return ok();
  });
}

}  // namespace

Status post_script(const std::shared_ptr<Window::Impl>& window, std::string script) {
  return window_op(
      window, [script = std::move(script)](PlatformWindow& native) { return native.eval_script(script); });
}

const std::string& Window::label() const { return impl_->label; }

Status Window::show() const { return simple_op(impl_, &PlatformWindow::show); }
Status Window::hide() const { return simple_op(impl_, &PlatformWindow::hide); }
Status Window::unminimize() const { return simple_op(impl_, &PlatformWindow::unminimize); }
Status Window::focus() const { return simple_op(impl_, &PlatformWindow::focus); }
Status Window::destroy() const { return simple_op(impl_, &PlatformWindow::destroy); }

Status Window::eval_script(std::string script) const {
  return answered_op(
      impl_, [script = std::move(script)](PlatformWindow& window) { return window.eval_script(script); });
}

Status Window::navigate(std::string url) const {
  return answered_op(impl_, [url = std::move(url)](PlatformWindow& window) { return window.navigate(url); });
}

Status Window::set_cookie(Cookie cookie) const {
  auto core = impl_->core.lock();
  if (!core || !impl_->alive) return window_gone_error();
  Platform& platform = core->platform();
  if (platform.on_main_thread()) return impl_->native->set_cookie(cookie, [](Status) {});
  auto channel = oneshot_channel<Status>();
  auto sender = std::make_shared<OneshotSender<Status>>(std::move(channel.sender));
  bool posted = platform.post([impl = impl_, cookie = std::move(cookie), sender] {
    if (!impl->alive) return;  // the sender goes with the closure: the wait ends as closed
    Status handed =
        impl->native->set_cookie(cookie, [sender](Status stored) { sender->send(std::move(stored)); });
    if (!handed) sender->send(std::move(handed));
  });
  if (!posted) return loop_gone_error();
  Status stored;
  if (channel.receiver.recv_until(MonotonicClock::now() + kMainThreadAnswerLimit, stored) !=
      RecvStatus::value) {
    return loop_gone_error();
  }
  return stored;
}

Result<std::string> Window::current_url() const {
  auto core = impl_->core.lock();
  if (!core || !impl_->alive) return window_gone_error();
  auto impl = impl_;
  return call_on_main<std::string>(core->platform(), [impl]() -> Result<std::string> {
    if (!impl->alive) return window_gone_error();
    return impl->native->current_url();
  });
}

Status Window::with_native_webview(std::function<void(const NativeWebview&)> fn) const {
  return window_op(impl_, [fn = std::move(fn)](PlatformWindow& window) {
    fn(window.native());
    return ok();
  });
}

void Window::on_window_event(WindowEventHandler handler) const {
  std::lock_guard lock(impl_->handlers_mutex);
  // A handler kept by a window that is gone would never run and would keep its captures alive.
  if (impl_->alive) impl_->handlers.push_back(std::move(handler));
}

}  // namespace shell
