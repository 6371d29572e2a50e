// Window handles across threads, tasks, menus, the system browser and the dialog panels.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "app_fixture.h"
#include "shell/accelerator.h"

namespace {

class Windows : public ::testing::Test {
 protected:
  shell_test::TestApp t{shell::Builder()};
  // Dereferences without checking: the fixture always starts with a "control" window.
  shell::Window control() { return *t.handle().find_webview_window("control"); }
};

TEST_F(Windows, OperationsFromAWorkerAreQueuedInOrderAndOnTheMainThreadRunAtOnce) {
  // The platform-side minimize is not recorded in ops. hide from the main thread runs at once, as
  // the single "hide" op shows.
  t.control.minimize("control");
  ASSERT_TRUE(control().hide());
  EXPECT_FALSE(t.control.window("control")->visible);

  // From a worker, each call returns true at once but only queues the operation.
  std::async(std::launch::async, [w = control()] {
    EXPECT_TRUE(w.show());
    EXPECT_TRUE(w.unminimize());
    EXPECT_TRUE(w.focus());
  }).wait();
  EXPECT_EQ(t.control.window("control")->ops, std::vector<std::string>{"hide"});  // nothing ran yet
  // The pump runs the queued operations in the order the worker issued them.
  t.control.pump();
  auto window = *t.control.window("control");
  EXPECT_EQ(window.ops, (std::vector<std::string>{"hide", "show", "unminimize", "focus"}));
  EXPECT_TRUE(window.visible);
  EXPECT_FALSE(window.minimized);
  EXPECT_TRUE(window.focused);
}

TEST_F(Windows, CurrentUrlBlocksAWorkerUntilTheMainThreadHasAnswered) {
  t.control.set_url("control", "shell://localhost/index.html?x=1");
  // On the main thread, current_url answers immediately without pumping.
  EXPECT_EQ(control().current_url().value(), "shell://localhost/index.html?x=1");  // main thread: at once

  // From a worker, current_url blocks until the main thread answers, so the test pumps until the
  // future is ready.
  auto from_worker = std::async(std::launch::async, [w = control()] { return w.current_url(); });
  ASSERT_TRUE(t.control.pump_until(
      [&] { return from_worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  auto url = from_worker.get();
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, "shell://localhost/index.html?x=1");

  // fail_url makes the platform unable to report the address, so the worker's call returns an
  // empty result.
  t.control.fail_url("control");
  auto failed = std::async(std::launch::async, [w = control()] { return w.current_url(); });
  ASSERT_TRUE(t.control.pump_until(
      [&] { return failed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_FALSE(failed.get());
}

TEST_F(Windows, AHandleWhoseWindowIsGoneAnswersErrors) {
  shell::Window window = control();
  ASSERT_TRUE(window.destroy());
  EXPECT_FALSE(t.handle().find_webview_window("control"));
  // Every operation on a handle to a destroyed window fails. Nothing new reaches the platform, so
  // ops keeps only "destroy".
  EXPECT_FALSE(window.show());
  EXPECT_FALSE(window.eval_script("1"));
  EXPECT_FALSE(window.current_url());
  EXPECT_FALSE(window.navigate("shell://localhost/other.html"));
  // A worker gets a failure too, instead of an operation queued for later.
  auto from_worker = std::async(std::launch::async, [window] { return window.focus(); });
  EXPECT_FALSE(from_worker.get());
  EXPECT_EQ(t.control.window("control")->ops, std::vector<std::string>{"destroy"});
}

TEST_F(Windows, ScriptsAndNavigationsReachTheWebviewAndAFailedEvaluationIsReported) {
  ASSERT_TRUE(control().eval_script("a()"));
  ASSERT_TRUE(control().navigate("shell://localhost/app.js"));
  // The failed evaluation is reported as false and is not recorded, so scripts holds only "a()".
  t.control.fail_eval("control");
  EXPECT_FALSE(control().eval_script("b()"));
  auto window = *t.control.window("control");
  EXPECT_EQ(window.scripts, std::vector<std::string>{"a()"});
  EXPECT_EQ(window.navigations, std::vector<std::string>{"shell://localhost/app.js"});
  // navigate also changes what current_url reports.
  EXPECT_EQ(control().current_url().value(), "shell://localhost/app.js");
}

TEST_F(Windows, AreBuiltAtRunTimeFromAWorkerAndALabelIsTakenOnce) {
  shell::WindowConfig config;
  config.label = "second";
  config.url = "blank.html";
  config.width = 1200;
  config.height = 820;
  // Building from a worker blocks until the main thread has made the window, so the test pumps
  // until the future is ready.
  auto built = std::async(std::launch::async, [&] {
    return t.handle().build_webview_window(config, {.init_scripts = {"init()"}, .hooks = {}});
  });
  ASSERT_TRUE(t.control.pump_until(
      [&] { return built.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  auto window = built.get();
  ASSERT_TRUE(window) << window.error();
  EXPECT_EQ(window->label(), "second");
  auto record = *t.control.window("second");
  // The relative url is resolved under the shell scheme, and init_scripts reach the window spec.
  EXPECT_EQ(record.window_spec.url, "shell://localhost/blank.html");
  EXPECT_EQ(record.window_spec.init_scripts, std::vector<std::string>{"init()"});
  EXPECT_TRUE(t.handle().find_webview_window("second"));

  // The label "second" is now taken, so a second build with it fails.
  EXPECT_FALSE(t.handle().build_webview_window(config));  // on the main thread, the label is taken
  t.control.fail_window_creation();
  config.label = "third";
  // With creation made to fail, the build fails and nothing is registered under "third".
  EXPECT_FALSE(t.handle().build_webview_window(config));
  EXPECT_FALSE(t.handle().find_webview_window("third"));
}

TEST_F(Windows, TasksRunOnSeveralWorkerThreadsNeverOnTheMainThread) {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int> on_main{0}, done{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  for (int i = 0; i < 4; ++i) {
    // Each task gets its own copy of the shared future, so all four can wait on one release.
    t.handle().spawn([&, released] {
      if (t.handle().on_main_thread()) ++on_main;
      {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      ++done;
      // If the tasks shared one thread, the first would block it, done would stop at 1 and
      // pump_until would fail.
      released.wait();  // all four are held at once: they run side by side
    });
  }
  ASSERT_TRUE(t.control.pump_until([&] { return done == 4; }));
  // Released before the checks, so the tasks can finish while the app still exists.
  release.set_value();
  EXPECT_EQ(on_main, 0);
  EXPECT_EQ(threads.size(), 4u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(Accelerators, TranslateTheCmdOrCtrlFormOrRefuse) {
  const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
      {"CmdOrCtrl+Q", "<Primary>q"}, {"Shift+CmdOrCtrl+F5", "<Shift><Primary>F5"},
      {"Alt+Enter", "<Alt>Return"},  {"q", "q"},
      {"CmdOrCtrl+", std::nullopt},  {"Hyper+Q", std::nullopt},
      {"Ctrl+Ctrl+Q", std::nullopt}, {"CmdOrCtrl+QQ", std::nullopt},
      {"F25", std::nullopt},         {"", std::nullopt},
  };
  // CmdOrCtrl becomes <Primary>, modifiers keep their given order, Enter becomes Return and a bare
  // key passes through. A missing or multi-letter key, an unknown or repeated modifier, F25 and
  // the empty string are refused.
  for (const auto& [text, expected] : cases) EXPECT_EQ(shell::accelerator_to_gtk(text), expected) << text;
}

TEST(Menus, AreSetOnThePlatformAndChosenItemsReachTheHandlerById) {
  std::vector<std::string> chosen;
  shell::Builder builder;
  builder.on_menu_event(
      [&](const shell::AppHandle&, const shell::MenuEvent& event) { chosen.push_back(event.id); });
  builder.setup([](const shell::AppHandle& app) -> shell::Status {
    auto show = shell::menu_item_new(app, "show", "Murel e atualizações…", true, std::nullopt);
    auto quit = shell::menu_item_new(app, "quit", "Sair da Murel", true, "CmdOrCtrl+Q");
    // An accelerator that cannot be parsed should not make the item fail.
    auto odd = shell::menu_item_new(app, "odd", "Estranho", true, "Nonsense+Q");
    if (!show || !quit || !odd) return shell::fail("item");
    auto submenu = shell::submenu_create(app, "Murel", true);
    if (!submenu) return shell::fail("submenu");
    // Each item is moved into the submenu. The first failing append ends setup with its status.
    for (auto* item : {&show, &quit, &odd}) {
      if (auto s = shell::submenu_append(*submenu, std::move(item->value())); !s) return s;
    }
    auto menu = shell::menu_with_items(app, {std::move(*submenu)});
    if (!menu) return shell::fail("menu");
    return app.set_menu(std::move(*menu));
  });
  shell_test::TestApp t(std::move(builder));
  // An empty exit code shows that setup succeeded and the app did not end with an error.
  ASSERT_EQ(t.control.exit_code(), std::nullopt);
  auto menu = t.control.menu();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->submenus.size(), 1u);
  const auto& items = menu->submenus[0].items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].accelerator, std::nullopt);
  EXPECT_EQ(items[1].accelerator, "CmdOrCtrl+Q");
  EXPECT_EQ(items[2].accelerator, std::nullopt);  // unparseable: no accelerator, no error
  t.control.choose_menu("quit");
  // Chosen ids are passed on unchanged, even one that matches no item.
  t.control.choose_menu("Quit ");
  EXPECT_EQ(chosen, (std::vector<std::string>{"quit", "Quit "}));
}

TEST_F(Windows, TheSystemBrowserAndTheDialogPanelsGoThroughThePlatform) {
  EXPECT_TRUE(t.handle().open_in_browser("https://example.com/a"));
  // Only the next open fails: "b" is not recorded, and the later open works.
  t.control.fail_next_open();
  EXPECT_FALSE(t.handle().open_in_browser("https://example.com/b"));
  auto from_worker =
      std::async(std::launch::async, [h = t.handle()] { return h.open_in_browser("https://example.com/c"); });
  ASSERT_TRUE(t.control.pump_until(
      [&] { return from_worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_TRUE(from_worker.get());
  EXPECT_EQ(t.control.opened_uris(),
            (std::vector<std::string>{"https://example.com/a", "https://example.com/c"}));

  shell::Status installed = shell::fail("not run");
  // with_native_webview returns true once its closure has run, here at once on the main thread.
  ASSERT_TRUE(control().with_native_webview([&](const shell::NativeWebview& webview) {
    installed = shell::install_dialog_panels(
        webview, shell::DialogPanels{"Murel", "OK", "Cancelar", "Continuar", nullptr});
  }));
  EXPECT_TRUE(installed);  // on the main thread the closure ran at once
  auto installs = t.control.dialog_installs();
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].webview_label, "control");
  // The panel labels given to install_dialog_panels reach the platform together with the webview's
  // label.
  EXPECT_EQ(installs[0].panels.confirm_label, "Continuar");
}

}  // namespace
