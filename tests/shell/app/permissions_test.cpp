// The generated allow-list, the resolver's refusals, and the permission rules of the IPC router.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "app_fixture.h"

namespace {

using shell::Json;

TEST(GeneratedPermissions, ExpandTheFixtureCapabilityIntoGrantsForItsWindowOnLocalPagesOnly) {
  // Every generated grant has one shape: local pages only, no remote patterns, the "control"
  // window only, and no webview patterns. Each key carries exactly one grant.
  const shell::Permissions p = shell_test::permissions();
  std::set<std::string> allowed;
  for (const auto& [key, grants] : p.allowed) {
    allowed.insert(key);
    ASSERT_EQ(grants.size(), 1u) << key;
    const shell::Grant& g = grants[0];
    EXPECT_TRUE(g.local) << key;
    EXPECT_TRUE(g.remote_patterns.empty()) << key;
    EXPECT_EQ(g.window_patterns, std::vector<std::string>{"control"}) << key;
    EXPECT_TRUE(g.webview_patterns.empty()) << key;
  }
  // Default sets expand to their members; single permissions add only their own command.
  const std::set<std::string> expected{
      "plugin:app|bundle_type",
      "plugin:app|identifier",
      "plugin:app|name",
      "plugin:app|register_listener",
      "plugin:app|remove_listener",
      "plugin:app|shell_version",
      "plugin:app|supports_multiple_windows",
      "plugin:app|version",
      "plugin:event|emit",
      "plugin:event|emit_to",
      "plugin:event|listen",
      "plugin:event|unlisten",
      "plugin:resources|close",
      "plugin:window|title",
      "plugin:updater|check",
      "plugin:process|restart",
  };
  // Commands absent from the set are refused by the router. Process exit and the window-changing
  // commands are among them (see DecideWhoMayCallWhat).
  EXPECT_EQ(allowed, expected);
  EXPECT_TRUE(p.denied.empty());
  // Nothing is explicitly denied, and there is no separate ACL for the application's own commands.
  EXPECT_FALSE(p.has_app_acl);
}

// Runs the resolver on one capability; its exit status.
int resolve(const std::string& capability_json) {
  // The directory is named after the process id, so concurrent test processes do not share files.
  // It is removed after each run.
  auto dir = std::filesystem::temp_directory_path() / ("resolver-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "cap.json") << capability_json;
  // Output files are written into the scratch directory. Every file in SHELL_MANIFEST_DIR is
  // passed as a manifest.
  std::string command = std::string(SHELL_RESOLVER) + " --function f --cpp " + (dir / "out.cpp").string() +
                        " --header " + (dir / "out.h").string() + " --manifests";
  for (const auto& entry : std::filesystem::directory_iterator(SHELL_MANIFEST_DIR)) {
    command += " " + entry.path().string();
  }
  // The resolver's diagnostics are discarded. Only its exit status matters here.
  command += " --capabilities " + (dir / "cap.json").string() + " 2>/dev/null";
  int status = std::system(command.c_str());
  std::filesystem::remove_all(dir);
  // std::system returns a wait status, and WEXITSTATUS takes the process's exit code from it, so 0
  // means the resolver succeeded.
  return WEXITSTATUS(status);
}

TEST(PermissionResolver, FailsOnUnknownPermissionsAndOnKeysGrantedTwice) {
  // Accepted: a known default set. Refused: an unknown permission of a known group, and an unknown
  // group.
  EXPECT_EQ(resolve(R"({"identifier":"c","windows":["control"],"permissions":["core:default"]})"), 0);
  EXPECT_NE(
      resolve(R"({"identifier":"c","windows":["control"],"permissions":["core:window:allow-nothing"]})"), 0);
  EXPECT_NE(resolve(R"({"identifier":"c","windows":["control"],"permissions":["nosuch:default"]})"), 0);
  // core:default already grants core:app:allow-name's key, so naming it again grants that key
  // twice and the resolver fails.
  EXPECT_NE(
      resolve(
          R"({"identifier":"c","windows":["control"],"permissions":["core:default","core:app:allow-name"]})"),
      0);
}

// One row of the ACL table: who sends the request (webview label, page address, Origin) and the
// expected status and JSON body.
struct AclCase {
  const char* label;
  std::optional<std::string> page;  // std::nullopt: the address could not be read
  const char* command;
  int status;
  Json body;
  Json args = Json::object();
  const char* origin = "";  // the Origin header; empty when the request carried none
};

TEST(IpcPermissions, DecideWhoMayCallWhat) {
  shell::Builder builder;
  builder.plugin(shell::process_plugin());
  builder.invoke_handler([](shell::Invocation& invocation) {
    // Returning false for any other command is what makes the router answer "not found".
    if (invocation.command() != "app_info") return false;
    invocation.resolve(invocation.webview_label());  // shows that the handler ran, and for whom
    return true;
  });
  builder.setup([](const shell::AppHandle& app) {
    // Registers an updater plug-in with no commands, so a granted updater|check still finds
    // nothing to run.
    return app.register_plugin(shell::Plugin{"updater", {}});
  });
  // Keep running whatever exit the cases request.
  shell_test::TestApp t(std::move(builder), shell_test::make_context(),
                        [](const shell::AppHandle&, shell::RunEvent& e) { e.prevent_exit(); });
  // build_error explains why the app could not be built when t.app is empty.
  ASSERT_TRUE(t.app) << t.build_error;

  const std::string local = "shell://localhost/index.html";
  const std::string remote = "https://workspaces.murel-financas.example.com/app";
  // Refusals and unknown commands both answer 400. Only the message in the JSON body differs.
  const auto refused = [](const char* key) {
    return Json("Command " + std::string(key) + " not allowed by ACL");
  };
  const auto missing = [](const char* key) { return Json("Command " + std::string(key) + " not found"); };
  // The cases cover: granted app commands on local pages; loopback or https hosts that only look
  // like the shell, which are refused; ungranted commands; mismatched window labels in case or
  // spelling; and remote or unreadable addresses.
  const std::vector<AclCase> cases = {
      {"control", local, "plugin:app|version", 200, Json(shell_test::kVersion)},
      {"control", local, "plugin:app|shell_version", 200, "0.1.0"},
      {"control", "shell://localhost/other.html?x=1#y", "plugin:app|name", 200, "Murel"},
      {"control", local, "plugin:app|identifier", 200, "org.murel.desktop"},
      // A loopback server under the shell's host name is not the shell: nothing of its is granted.
      {"control", "http://shell.localhost/index.html", "plugin:app|identifier", 400,
       refused("plugin:app|identifier")},
      {"control", "http://shell.localhost:8123/", "plugin:process|restart", 400,
       refused("plugin:process|restart")},
      {"control", "http://shell.localhost:8123/", "app_info", 400, refused("app_info")},
      {"control", local, "plugin:event|listen", 400, refused("plugin:event|listen"), Json::object(),
       "http://shell.localhost:8123"},
      {"control", local, "plugin:process|restart", 200, nullptr},
      {"control",
       local,
       "plugin:event|emit_to",
       200,
       nullptr,
       {{"target", {{"kind", "WebviewWindow"}, {"label", "control"}}}, {"event", "e"}, {"payload", 1}}},
      {"control", local, "plugin:process|exit", 400, refused("plugin:process|exit")},
      {"control", local, "plugin:app|exit", 400, refused("plugin:app|exit")},
      {"control", local, "plugin:window|show", 400, refused("plugin:window|show")},
      {"control", local, "plugin:app|app_hide", 400, refused("plugin:app|app_hide")},
      {"control", local, "plugin:webview|create_webview_window", 400,
       refused("plugin:webview|create_webview_window")},
      {"control", local, "plugin:nosuch", 400, refused("plugin:nosuch")},
      {"control", "https://shell.localhost/index.html", "plugin:app|version", 400,
       refused("plugin:app|version")},
      {"control", "https://example.com/", "plugin:app|version", 400, refused("plugin:app|version")},
      {"control", std::nullopt, "plugin:app|version", 400, refused("plugin:app|version")},
      {"controls", local, "plugin:app|version", 400, refused("plugin:app|version")},
      {"Control", local, "plugin:app|version", 400, refused("plugin:app|version")},
      {"workspace", "shell://localhost/blank.html", "plugin:app|version", 400, refused("plugin:app|version")},
      {"workspace", remote, "plugin:event|listen", 400, refused("plugin:event|listen")},
      // Granted, but the shell offers no such command (window plug-in) or none yet (updater).
      {"control", local, "plugin:window|title", 400, missing("plugin:window|title")},
      {"control", local, "plugin:updater|check", 400, missing("plugin:updater|check")},
      // The application's own commands: local pages reach the handler whatever the window.
      {"control", local, "app_info", 200, "control"},
      {"workspace", "shell://localhost/blank.html", "app_info", 200, "workspace"},
      {"workspace", remote, "app_info", 400, refused("app_info")},
      {"control", std::nullopt, "app_info", 400, refused("app_info")},
      {"control", local, "App_info", 400, missing("App_info")},
      {"control", local, "nosuch", 400, missing("nosuch")},
      // The Origin header names the page that really sent the request: a remote page whose webview has
      // already started to show a local one is still remote.
      {"control", local, "plugin:app|version", 200, Json(shell_test::kVersion), Json::object(),
       "shell://localhost"},
      {"control", local, "plugin:app|version", 400, refused("plugin:app|version"), Json::object(),
       "https://workspaces.murel-financas.example.com"},
      {"control", local, "app_info", 400, refused("app_info"), Json::object(), "null"},
  };
  // Each case is one request. Its answer only comes when the main thread pumps, so the test pumps
  // until the call is answered.
  for (const AclCase& c : cases) {
    shell::IpcRequest request;
    request.webview_label = c.label;
    request.page_url = c.page;
    request.command = c.command;
    request.body = c.args.dump();
    request.origin = c.origin;
    shell::testing::IpcCall call = t.control.send_ipc_request(request);
    ASSERT_TRUE(t.control.pump_until([&] { return call.answered(); })) << c.command;
    auto answer = *call.answer();
    // The label, address and command are attached to every failure so the failing row can be
    // found.
    std::string where = std::string(c.label) + " " + c.page.value_or("(no address)") + " " + c.command;
    EXPECT_EQ(answer.status, c.status) << where;
    EXPECT_EQ(answer.json(), c.body) << where;
    // Every answer, whether success or refusal, is JSON.
    EXPECT_EQ(answer.content_type, "application/json") << where;
  }
}

// Builds a JSON array nested depth levels deep, such as nested(2) = "[[]]".
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(IpcPermissions, RefuseArgumentsThatAreNotExactlyOneBoundedValueWithoutRunningTheCommand) {
  int runs = 0;
  shell::Builder builder;
  builder.invoke_handler([&](shell::Invocation& invocation) {
    ++runs;
    invocation.resolve(nullptr);
    return true;
  });
  shell_test::TestApp t(std::move(builder));
  using Fault = shell::IpcRequest::BodyFault;
  // The refusal message shared by every malformed or over-deep body.
  const std::string invalid = "Command app_info has invalid arguments";
  struct BodyCase {
    const char* name;
    std::string body;
    Fault fault;
    // For a non-empty refusal, the command must never run and the body must be exactly that
    // message.
    std::string refusal;  // empty: the command runs
  };
  // A body must be a single JSON value with only whitespace around it. Trailing text, embedded
  // NULs and a byte-order mark are refused. Nesting is accepted exactly up to kJsonDepthLimit.
  const std::vector<BodyCase> cases = {
      {"not JSON", "{not json", Fault::none, invalid},
      {"text after the value", "{} {}", Fault::none, invalid},
      {"a NUL and text after the value", std::string("{}\0garbage", 10), Fault::none, invalid},
      {"a NUL inside a string", std::string("[\"a\0b\"]", 7), Fault::none, invalid},
      {"a leading byte-order mark", "\xEF\xBB\xBF{}", Fault::none, invalid},
      {"nesting 80,000 deep", nested(80000), Fault::none, invalid},
      {"nesting one past the limit", nested(shell::kJsonDepthLimit + 1), Fault::none, invalid},
      {"nesting at the limit", nested(shell::kJsonDepthLimit), Fault::none, ""},
      {"whitespace around the value", " \n{\"a\":1}\t", Fault::none, ""},
      {"no arguments", "", Fault::none, ""},
      {"arguments the back end could not decode", "", Fault::malformed, invalid},
      {"arguments beyond the size limit", "", Fault::too_large,
       "Command app_info has arguments beyond the size limit"},
  };
  for (const auto& c : cases) {
    // The counter is reset per case, so each run count belongs to that case alone.
    runs = 0;
    shell::IpcRequest request{"control", "shell://localhost/index.html", "app_info", "", c.body};
    // body_fault simulates the transport's own failures. The body is empty, yet a malformed or
    // oversized fault still refuses the call.
    request.body_fault = c.fault;
    auto call = t.control.send_ipc_request(request);
    ASSERT_TRUE(t.control.pump_until([&] { return call.answered(); })) << c.name;
    if (c.refusal.empty()) {
      EXPECT_EQ(call.answer()->status, 200) << c.name;
      EXPECT_EQ(runs, 1) << c.name;
    } else {
      EXPECT_EQ(call.answer()->status, 400) << c.name;
      EXPECT_EQ(call.answer()->json(), c.refusal) << c.name;
      EXPECT_EQ(runs, 0) << c.name;
    }
  }
}

}  // namespace
