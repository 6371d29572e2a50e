// Notices to the control page through the event `workspace-access`.
#include "notify_control.h"

#include <gtest/gtest.h>

#include "core_app.h"

namespace murel {
namespace {

// `notify_control` output is expected to start with this prefix and end with this suffix; the test
// cuts both away to parse the JSON between them.
const char kDispatchPrefix[] = "window.__shellDispatch(";
const char kDispatchSuffix[] = ");";

// Registers handler 1 on the control page for `workspace-access`. Without a listener nothing is
// delivered, as the second test shows.
void listen_from_control(test::CoreApp& core) {
  auto answer = core.control.invoke(
      "control", "plugin:event|listen",
      shell::Json{{"event", "workspace-access"}, {"target", {{"kind", "Any"}}}, {"handler", 1}});
  ASSERT_TRUE(answer.has_value());
  ASSERT_EQ(answer->status, 200) << answer->body;
}

TEST(NotifyControl, DeliversTheTextUnchangedToTheControlPage) {
  auto core = test::start_core_app();
  listen_from_control(core);
  // Quotes, a backslash, line breaks, a tab, a closing script tag and U+2028 all have to survive
  // the JSON round trip unchanged.
  const std::string text = "Diz \"não\" \\ aqui\nlinha 2\r\n\ttab </script> \u2028 fim";
  ASSERT_TRUE(notify_control(core.handle(), text).ok());
  core.control.pump();

  auto scripts = core.control.window("control")->scripts;
  ASSERT_EQ(scripts.size(), 1u);
  const std::string& script = scripts[0];
  ASSERT_EQ(script.rfind(kDispatchPrefix, 0), 0u) << script;
  // `sizeof` counts each array's NUL, so this asks for at least two bytes beyond prefix and
  // suffix.
  ASSERT_GE(script.size(), sizeof kDispatchPrefix + sizeof kDispatchSuffix);
  ASSERT_EQ(script.substr(script.size() - 2), kDispatchSuffix);
  // `sizeof - 1` drops the prefix's NUL, and the trailing 2 drops ");".
  const std::string argument =
      script.substr(sizeof kDispatchPrefix - 1, script.size() - (sizeof kDispatchPrefix - 1) - 2);
  const shell::Json message = shell::Json::parse(argument);
  EXPECT_EQ(message, (shell::Json{{"event", "workspace-access"}, {"payload", text}}));
}

TEST(NotifyControl, WithoutListenerOrControlWindowDeliversNothingAndSucceeds) {
  auto core = test::start_core_app();
  EXPECT_TRUE(notify_control(core.handle(), "aviso").ok());
  core.control.pump();
  EXPECT_TRUE(core.control.window("control")->scripts.empty());

  // With no control window at all, the call still reports success.
  auto bare = test::start_core_app({.without_windows = true});
  EXPECT_TRUE(notify_control(bare.handle(), "aviso").ok());
}

}  // namespace
}  // namespace murel
