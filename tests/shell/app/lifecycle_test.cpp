// Start-up, window closes and exit requests.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "app_fixture.h"
#include "shell/oneshot.h"

namespace {

using shell::RunEvent;

// The setup hook records the label it finds, so a match proves the configured "control" window
// already existed when the hook ran. Exactly one run event follows, and it is ready.
TEST(StartUp, CreatesTheConfiguredWindowsBeforeTheSetupHookAndThenReportsReady) {
  std::optional<std::string> seen_label;
  shell::Builder builder;
  builder.setup([&](const shell::AppHandle& app) {
    // When no such window exists, seen_label stays empty and the comparison below fails.
    if (auto window = app.find_webview_window("control")) seen_label = window->label();
    return shell::ok();
  });
  shell_test::TestApp t(std::move(builder));
  EXPECT_EQ(seen_label, "control");
  auto window = t.control.window("control");
  ASSERT_TRUE(window);
  // The configured relative page is served under the shell scheme, both in the spec the window was
  // made from and in the address it shows.
  EXPECT_EQ(window->window_spec.url, "shell://localhost/index.html");
  EXPECT_EQ(window->url, "shell://localhost/index.html");
  EXPECT_TRUE(window->visible);
  ASSERT_EQ(t.run_events.size(), 1u);
  EXPECT_EQ(t.run_events[0].kind, RunEvent::Kind::ready);
  // An empty exit code means the application is still running after start-up.
  EXPECT_FALSE(t.control.exit_code());
}

// Two separate applications. In the first, the setup hook returns a failure. In the second, the
// platform refuses to make any window.
TEST(StartUp, ASetupHookErrorOrAWindowThatCannotBeMadeIsFatalWithStatus101) {
  {
    shell::Builder builder;
    builder.setup([](const shell::AppHandle&) -> shell::Status { return shell::fail("menu refused"); });
    // Captured so the hook's failure text can be looked for in what the shell writes to stderr.
    testing::internal::CaptureStderr();
    shell_test::TestApp t(std::move(builder));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("menu refused"), std::string::npos);
    // The same status comes back as the run's result and is recorded by the platform as the exit
    // code.
    EXPECT_EQ(t.run_result, 101);
    EXPECT_EQ(t.control.exit_code(), 101);
    EXPECT_TRUE(t.exit_requests().empty());  // fatal: no exit request the run-event handler could refuse
  }
  {
    bool hook_ran = false;
    shell::Builder builder;
    builder.setup([&](const shell::AppHandle&) {
      hook_ran = true;
      return shell::ok();
    });
    // The app is built by hand, not through TestApp, because the platform's control must be taken
    // before the platform is moved into build_app, so that window creation can be made to fail
    // first.
    auto platform = std::make_unique<shell::testing::TestPlatform>();
    auto control = platform->control();
    control.fail_window_creation();
    auto app = shell::build_app(std::move(builder), shell_test::make_context(), std::move(platform));
    ASSERT_TRUE(app);
    testing::internal::CaptureStderr();
    // run gets a null run-event handler. Window creation fails before the setup hook, so the hook
    // never runs.
    EXPECT_EQ(app->run(nullptr), 101);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_FALSE(hook_ran);
  }
}

// Closing the only window destroys it and raises exactly one exit request, with no code. Nothing
// prevents that request, so the app exits with 0 and does not restart.
TEST(ExitRequests, ClosingTheLastWindowRaisesOneWithoutCodeAndEndsTheApplication) {
  shell_test::TestApp t{shell::Builder()};
  // In these tests, close returns false when the window really closed and true when a handler kept
  // it (see WindowEvents below).
  EXPECT_FALSE(t.control.close("control"));
  EXPECT_TRUE(t.control.window("control")->destroyed);
  ASSERT_EQ(t.exit_requests().size(), 1u);
  EXPECT_FALSE(t.exit_requests()[0].code.has_value());
  EXPECT_EQ(t.control.exit_code(), 0);
  EXPECT_FALSE(t.control.restarted());
  // Once the window is destroyed, the handle no longer finds it.
  EXPECT_FALSE(t.handle().find_webview_window("control"));
}

TEST(ExitRequests, ClosingOneOfTwoWindowsRaisesNone) {
  shell_test::TestApp t(shell::Builder(),
                        shell_test::make_context({shell_test::window_config("control"),
                                                  shell_test::window_config("other", "blank.html")}));
  // "control" is still open, so closing "other" raises no exit request and the app keeps running.
  EXPECT_FALSE(t.control.close("other"));
  EXPECT_TRUE(t.exit_requests().empty());
  EXPECT_FALSE(t.control.exit_code());
  EXPECT_FALSE(t.control.close("control"));
  // Only closing the last remaining window raises the request.
  EXPECT_EQ(t.exit_requests().size(), 1u);
}

TEST(ExitRequests, APreventedRequestKeepsTheApplicationRunningAndACodedOneCarriesItsCode) {
  // The handler refuses exit requests without a code, as the application's exit policy may.
  shell_test::TestApp t(shell::Builder(), shell_test::make_context(),
                        [](const shell::AppHandle&, RunEvent& e) {
                          // Only codeless requests are refused, so the coded request sent later
                          // from the worker goes through.
                          if (e.kind == RunEvent::Kind::exit_requested && !e.exit_code) e.prevent_exit();
                        });
  // The codeless request raised by this close is prevented, so the app keeps running.
  t.control.close("control");
  EXPECT_EQ(t.exit_requests().size(), 1u);
  EXPECT_FALSE(t.control.exit_code());

  // From a worker, the request reaches the main thread as a message.
  std::async(std::launch::async, [&] { t.handle().request_exit(7); }).wait();
  EXPECT_FALSE(t.control.exit_code());
  // The pump delivers the queued request with code 7. The handler lets it pass, so an exit run
  // event follows and 7 becomes the exit code.
  t.control.pump();
  ASSERT_EQ(t.exit_requests().size(), 2u);
  EXPECT_EQ(t.exit_requests()[1].code, 7);
  EXPECT_EQ(t.run_events.back().kind, RunEvent::Kind::exit);
  EXPECT_EQ(t.control.exit_code(), 7);
  EXPECT_FALSE(t.control.restarted());
}

TEST(ExitRequests, RestartCarriesTheRestartCodeAndRestartsOnlyWhenNotPrevented) {
  // The handler reads refuse by reference, so one app can show first a prevented restart and then
  // an allowed one.
  bool refuse = true;
  shell_test::TestApp t(shell::Builder(), shell_test::make_context(),
                        [&](const shell::AppHandle&, RunEvent& e) {
                          if (e.kind == RunEvent::Kind::exit_requested && refuse) e.prevent_exit();
                        });
  // restart raises an exit request carrying kRestartExitCode. While it is refused, there is
  // neither a restart nor an exit.
  t.handle().restart();
  ASSERT_EQ(t.exit_requests().size(), 1u);
  EXPECT_EQ(t.exit_requests()[0].code, shell::kRestartExitCode);
  EXPECT_FALSE(t.control.restarted());
  EXPECT_FALSE(t.control.exit_code());

  refuse = false;
  // Called on the main thread, the allowed restart both exits with the restart code and restarts.
  t.handle().restart();
  EXPECT_TRUE(t.control.restarted());
  EXPECT_EQ(t.control.exit_code(), shell::kRestartExitCode);
}

TEST(WindowEvents, APreventedCloseKeepsTheWindowAndOtherEventsCloseNothing) {
  std::vector<shell::WindowEvent::Kind> seen;
  shell::Builder builder;
  builder.setup([&](const shell::AppHandle& app) {
    app.find_webview_window("control")->on_window_event([&](shell::WindowEvent& event) {
      seen.push_back(event.kind);
      // Refusing close_requested is what keeps the window alive through the close below.
      if (event.kind == shell::WindowEvent::Kind::close_requested) event.prevent_close();
    });
    return shell::ok();
  });
  shell_test::TestApp t(std::move(builder));
  // A moved event reaches the handler but closes nothing.
  t.control.send_window_event("control", shell::WindowEvent::Kind::moved);
  // The handler prevented the close, so close reports true, the window survives and no exit
  // request is raised.
  EXPECT_TRUE(t.control.close("control"));
  EXPECT_FALSE(t.control.window("control")->destroyed);
  EXPECT_TRUE(t.exit_requests().empty());
  EXPECT_EQ(seen, (std::vector{shell::WindowEvent::Kind::moved, shell::WindowEvent::Kind::close_requested}));

  // Destroying it runs no close request, but the handler hears of the destruction.
  ASSERT_TRUE(t.handle().find_webview_window("control")->destroy());
  // destroy skips close_requested but still tells the handler. The platform records a single
  // "destroy" op, and the loss of the last window raises one exit request.
  EXPECT_EQ(seen.back(), shell::WindowEvent::Kind::destroyed);
  EXPECT_EQ(t.control.window("control")->ops, std::vector<std::string>{"destroy"});
  EXPECT_EQ(t.exit_requests().size(), 1u);
}

TEST(ProcessPlugin, ExitAndRestartFromAPageRaiseTheirExitRequests) {
  // A context whose capability grants process:exit, to reach the command itself.
  shell::Context context = shell_test::make_context();
  // Adds the exit command to the allow-list. The generated list grants only process restart (see
  // permissions_test).
  context.permissions.allowed["plugin:process|exit"] = {shell::Grant{true, {}, {"control"}, {}}};
  shell::Builder builder;
  builder.plugin(shell::process_plugin());
  shell_test::TestApp t(std::move(builder), std::move(context),
                        [](const shell::AppHandle&, RunEvent& e) { e.prevent_exit(); });
  EXPECT_EQ(t.control.invoke("control", "plugin:process|exit", {{"code", 3}})->status, 200);
  // With no code argument, the request carries 0 rather than no code, unlike the request raised
  // when the last window closes.
  EXPECT_EQ(t.control.invoke("control", "plugin:process|exit")->status, 200);
  EXPECT_EQ(t.control.invoke("control", "plugin:process|restart")->status, 200);
  ASSERT_EQ(t.exit_requests().size(), 3u);
  EXPECT_EQ(t.exit_requests()[0].code, 3);
  EXPECT_EQ(t.exit_requests()[1].code, 0);
  EXPECT_EQ(t.exit_requests()[2].code, shell::kRestartExitCode);
}

}  // namespace

namespace {

// The end of the application asks its tasks to stop: a task waiting on a channel with a deadline an
// hour away, and one waiting for a main thread that will never answer, both end at once and the
// shell's end does not wait for the hour.
TEST(Shutdown, TasksThatWaitAreStoppedAndTheEndDoesNotWaitForThem) {
  // The sender is held outside the app's scope so it is never dropped. The receiver's wait can
  // then end only at its deadline or when the shell stops it.
  std::optional<shell::OneshotSender<int>> sender;  // outlives the app: the channel never closes by itself
  std::promise<shell::RecvStatus> channel_wait, main_wait;
  std::promise<void> first_started, second_started;
  {
    shell_test::TestApp t{shell::Builder()};
    auto channel = shell::oneshot_channel<int>();
    sender = std::move(channel.sender);
    auto receiver = std::make_shared<shell::OneshotReceiver<int>>(std::move(channel.receiver));
    t.handle().spawn([receiver, &channel_wait, &first_started] {
      first_started.set_value();
      int value = 0;
      // With an hour-long deadline, the test would hang for that hour if the app's end did not
      // interrupt the wait.
      channel_wait.set_value(
          receiver->recv_until(shell::MonotonicClock::now() + std::chrono::hours(1), value));
    });
    shell::Window control = *t.handle().find_webview_window("control");
    t.handle().spawn([control, &main_wait, &second_started] {
      second_started.set_value();
      // The test never pumps: the evaluation waits for the main thread's answer.
      main_wait.set_value(control.eval_script("1").ok() ? shell::RecvStatus::value
                                                        : shell::RecvStatus::closed);
    });
    // Waiting for both start signals makes sure both tasks are running before the app's scope
    // ends.
    first_started.get_future().wait();
    second_started.get_future().wait();
  }  // the application ends here
  // closed rather than timed_out: the app's end stopped the wait long before its deadline.
  EXPECT_EQ(channel_wait.get_future().get(), shell::RecvStatus::closed);
  EXPECT_EQ(main_wait.get_future().get(), shell::RecvStatus::closed);
}

TEST(Shutdown, AWaitOutsideTheShellsWorkersIsNotStopped) {
  auto channel = shell::oneshot_channel<int>();
  int value = 0;
  // This receiver is waited on from the test thread, outside any shell task. With no value sent
  // and a deadline of now, recv_until reports timed_out, not closed.
  EXPECT_EQ(channel.receiver.recv_until(shell::MonotonicClock::now(), value), shell::RecvStatus::timed_out);
}

}  // namespace
