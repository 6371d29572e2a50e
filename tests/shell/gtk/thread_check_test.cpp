#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "shell/gtk/gtk_platform.h"

namespace {

using shell::Platform;

// Runs `call` on a thread of its own and waits for it.
void from_another_thread(const std::function<void()>& call) {
  std::thread worker(call);
  worker.join();
}

struct Entry {
  const char* name;
  std::function<void(Platform&)> call;
};

// Entries that reach GTK objects: from any thread but the one that made the platform, each must stop the
// process before it touches anything (so none of them needs a display here).
const Entry kEntries[] = {
    {"create_window", [](Platform& p) { (void)p.create_window(shell::NativeWindowSpec{}); }},
    {"set_menu", [](Platform& p) { (void)p.set_menu(shell::Menu{}); }},
    {"parse_accelerator", [](Platform& p) { (void)p.parse_accelerator("CmdOrCtrl+Q"); }},
    {"open_uri", [](Platform& p) { (void)p.open_uri("https://example.invalid/"); }},
    {"quit", [](Platform& p) { p.quit(0); }},
    {"run", [](Platform& p) { (void)p.run(nullptr); }},
};

TEST(MainThreadCheck, StopsTheProcessOnAnEntryCalledFromAnotherThread) {
#ifndef SHELL_THREAD_CHECKS
  GTEST_SKIP() << "the checks are compiled out of this build";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // GLib may run threads of its own
  for (const Entry& entry : kEntries) {
    SCOPED_TRACE(entry.name);
    EXPECT_DEATH(
        {
          std::unique_ptr<Platform> platform = shell::gtk_platform();
          from_another_thread([&] { entry.call(*platform); });
        },
        "^Chamada da interface fora da linha principal\\.\n$");
  }
}

TEST(MainThreadCheck, PostAndTheThreadQuestionStayOpenToEveryThread) {
  std::unique_ptr<Platform> platform = shell::gtk_platform();
  bool on_main = true;
  bool posted = false;
  from_another_thread([&] {
    on_main = platform->on_main_thread();
    posted = platform->post([] {});
  });
  EXPECT_FALSE(on_main);
  EXPECT_TRUE(posted);
  EXPECT_TRUE(platform->on_main_thread());
}

}  // namespace
