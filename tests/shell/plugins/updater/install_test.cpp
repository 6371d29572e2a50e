#include "updater/install.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_files.h"

namespace shell::updater {
namespace {

using updater_test::TempDir;

const std::string kOld = "#!/bin/sh\necho old\n" + std::string(100000, 'o');
const std::string kNew = "#!/bin/sh\necho new\n" + std::string(300000, 'n');

constexpr InstallStep kSteps[] = {InstallStep::created,      InstallStep::written, InstallStep::checked,
                                  InstallStep::mode_set,     InstallStep::synced,  InstallStep::renamed,
                                  InstallStep::folder_synced};

int mode_of(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return static_cast<int>(info.st_mode & 07777);
}

size_t entries(const std::string& dir) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++count;
  return count;
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.file("bin"));
    target = dir.file("bin/program");
    updater_test::write_file(target, kOld, 0751);
    updater_test::write_file(dir.file("new"), kNew, 0600);
    source = open(dir.file("new").c_str(), O_RDONLY);
  }
  void TearDown() override { close(source); }

  // Runs the install in a child process that calls `in_child` first; the child's exit status.
  template <class Fn>
  int in_child(Fn in_child) {
    pid_t pid = fork();
    if (pid == 0) _exit(in_child());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir dir;
  std::string target;
  int source = -1;
};

TEST_F(Install, PutsTheNewProgramInPlaceWithTheOldMode) {
  InstallStep last{};
  InstallHooks hooks;
  hooks.after_step = [&last](InstallStep step) { last = step; };
  Status status = install_over(source, target, hooks);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(last, InstallStep::folder_synced);
  EXPECT_EQ(updater_test::read_file(target), kNew);
  EXPECT_EQ(mode_of(target), 0751);
  EXPECT_EQ(entries(dir.file("bin")), 1u) << "nothing is left beside the program";
}

TEST_F(Install, ACrashAfterAnyStepLeavesTheOldOrTheNewProgramComplete) {
  for (InstallStep crash_after : kSteps) {
    updater_test::write_file(target, kOld, 0751);
    int status = in_child([&] {
      InstallHooks hooks;
      hooks.after_step = [crash_after](InstallStep step) {
        if (step == crash_after) _exit(42);  // the process ends here, with no clean-up of any kind
      };
      (void)install_over(source, target, hooks);
      return 0;
    });
    ASSERT_EQ(status, 42);
    const std::string now = updater_test::read_file(target);
    const bool placed = static_cast<int>(crash_after) >= static_cast<int>(InstallStep::renamed);
    EXPECT_EQ(now, placed ? kNew : kOld) << "crash after step " << static_cast<int>(crash_after);
    EXPECT_EQ(mode_of(target), 0751);
    // A crash can leave the staged copy beside the program, never in its place; clear it for the next round.
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("bin"))) {
      if (entry.path() != target) std::filesystem::remove(entry.path());
    }
  }
}

TEST_F(Install, AFailedCheckLeavesEverythingAsItWas) {
  InstallHooks hooks;
  hooks.check = [](int) -> Status { return fail("A atualização foi recusada: a assinatura não confere."); };
  Status status = install_over(source, target, hooks);
  EXPECT_EQ(status.error(), "A atualização foi recusada: a assinatura não confere.");
  EXPECT_EQ(updater_test::read_file(target), kOld);
  EXPECT_EQ(entries(dir.file("bin")), 1u);
}

TEST_F(Install, TheCheckSeesTheCopyBesideTheProgram) {
  std::string seen;
  InstallHooks hooks;
  hooks.check = [&seen](int fd) -> Status {
    seen.resize(kNew.size() + 1);
    seen.resize(static_cast<size_t>(pread(fd, seen.data(), seen.size(), 0)));
    return ok();
  };
  ASSERT_TRUE(install_over(source, target, hooks).ok());
  EXPECT_EQ(seen, kNew);
}

TEST_F(Install, AFolderTheUserCannotWriteGivesAClearFailure) {
  chmod(dir.file("bin").c_str(), 0555);
  chmod(dir.path().c_str(), 0755);
  chmod(dir.file("new").c_str(), 0644);
  int status = in_child([&] {
    // As root any folder is writable: the child drops to an ordinary user first.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
    int fd = open(dir.file("new").c_str(), O_RDONLY);
    Status installed = install_over(fd, target, {});
    if (installed.ok()) return 1;
    return installed.error().find("não permite gravar") != std::string::npos ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(updater_test::read_file(target), kOld);
  EXPECT_EQ(entries(dir.file("bin")), 1u);
  chmod(dir.file("bin").c_str(), 0755);
}

TEST_F(Install, AMissingProgramIsAFailure) {
  EXPECT_FALSE(install_over(source, dir.file("bin/none"), {}).ok());
  EXPECT_FALSE(install_over(source, dir.file("bin"), {}).ok()) << "a folder is no program";
}

}  // namespace
}  // namespace shell::updater
