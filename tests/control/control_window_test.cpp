// The control window's close handler, the exit policy and bringing the control window forward.
#include "control/control_window.h"

#include <gtest/gtest.h>

#include "core_app.h"

namespace murel {
namespace {

using Ops = std::vector<std::string>;
// The operations show_control_window must record, in this order.
const Ops kBroughtForward{"show", "unminimize", "focus"};

TEST(ControlClose, WithoutWorkspaceClosesTheWindowAndEndsTheApplication) {
  auto core = test::start_core_app();
  EXPECT_FALSE(core.control.close("control"));
  // The window's effects are checked only after pumping.
  core.control.pump();
  EXPECT_TRUE(core.control.window("control")->destroyed);
  EXPECT_EQ(core.control.exit_code(), 0);
}

TEST(ControlClose, WithWorkspaceOnlyHidesItAndTouchesNothingElse) {
  auto core = test::start_core_app({.with_workspace = true});
  EXPECT_TRUE(core.control.close("control"));
  core.control.pump();
  auto control = core.control.window("control");
  EXPECT_FALSE(control->destroyed);
  EXPECT_FALSE(control->visible);
  EXPECT_EQ(control->ops, Ops{"hide"});
  // Hiding the control window must leave the workspace window untouched.
  EXPECT_TRUE(core.control.window("workspace")->ops.empty());
  // No exit may be requested while the workspace stays open.
  EXPECT_FALSE(core.control.exit_code().has_value());
}

TEST(ControlClose, OtherWindowEventsChangeNothing) {
  auto core = test::start_core_app({.with_workspace = true});
  for (auto kind : {shell::WindowEvent::Kind::moved, shell::WindowEvent::Kind::resized,
                    shell::WindowEvent::Kind::focused}) {
    // Moves, resizes and focus changes must record no operation on the control window.
    core.control.send_window_event("control", kind);
  }
  core.control.pump();
  EXPECT_TRUE(core.control.window("control")->ops.empty());
}

// One exit request: no code means an exit asked without one; refused is the expected verdict.
struct ExitCase {
  std::optional<int> code;
  bool with_workspace;
  bool refused;
};

TEST(ExitPolicy, RefusesOnlyACodelessExitWhileAWorkspaceWindowExists) {
  // Only a codeless exit with a workspace open is refused; an explicit code such as the 0 of
  // confirm_and_quit passes even then.
  const ExitCase cases[] = {
      {std::nullopt, true, true}, {std::nullopt, false, false}, {0, true, false}, {0, false, false},
      {7, true, false},
  };
  for (const auto& c : cases) {
    // -1 in the trace marks an exit without a code.
    SCOPED_TRACE(::testing::Message() << "code " << c.code.value_or(-1) << " workspace " << c.with_workspace);
    auto core = test::start_core_app({.with_workspace = c.with_workspace});
    shell::RunEvent event;
    event.kind = shell::RunEvent::Kind::exit_requested;
    event.exit_code = c.code;
    handle_run_event(core.handle(), event);
    core.control.pump();
    EXPECT_EQ(event.exit_prevented, c.refused);
    // A refused exit also brings the control window forward.
    EXPECT_EQ(core.control.window("control")->ops, c.refused ? kBroughtForward : Ops{});
  }
}

TEST(ExitPolicy, IgnoresEveryOtherRunEvent) {
  auto core = test::start_core_app({.with_workspace = true});
  // The ready and exit events must neither prevent anything nor touch the window.
  for (auto kind : {shell::RunEvent::Kind::ready, shell::RunEvent::Kind::exit}) {
    shell::RunEvent event;
    event.kind = kind;
    handle_run_event(core.handle(), event);
    EXPECT_FALSE(event.exit_prevented);
  }
  EXPECT_TRUE(core.control.window("control")->ops.empty());
}

TEST(ShowControlWindow, ShowsUnminimisesAndFocusesInThatOrder) {
  auto core = test::start_core_app({.with_workspace = true});
  // Minimised and hidden first, so each of the three operations has something to undo; the test's
  // own hide is the first recorded operation.
  core.control.minimize("control");
  (void)core.window("control").hide();
  show_control_window(core.handle());
  core.control.pump();
  auto control = core.control.window("control");
  EXPECT_EQ(control->ops, (Ops{"hide", "show", "unminimize", "focus"}));
  EXPECT_TRUE(control->visible);
  EXPECT_FALSE(control->minimized);
  EXPECT_TRUE(control->focused);
  EXPECT_TRUE(core.control.window("workspace")->ops.empty());
}

TEST(ShowControlWindow, FromAWorkerKeepsTheOrder) {
  auto core = test::start_core_app();
  // From a worker the task runs on its own schedule, so pump_until waits for three recorded
  // operations before the order is checked.
  core.handle().spawn([app = core.handle()] { show_control_window(app); });
  EXPECT_TRUE(core.control.pump_until([&] { return core.control.window("control")->ops.size() == 3; }));
  EXPECT_EQ(core.control.window("control")->ops, kBroughtForward);
}

TEST(ShowControlWindow, WithoutControlWindowDoesNothing) {
  // With no windows at all, the call must create none.
  auto core = test::start_core_app({.without_windows = true});
  show_control_window(core.handle());
  core.control.pump();
  EXPECT_TRUE(core.control.windows().empty());
}

}  // namespace
}  // namespace murel
