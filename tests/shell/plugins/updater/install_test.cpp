/*
 * Tests install_over, can_install_over and sweep_staged, which replace a program file with a copy
 * read from an open descriptor. The fixture writes an old program with mode 0751 in a bin folder
 * and opens a new one read-only as the source. Each test installs through InstallHooks: after_step
 * is told each InstallStep as it finishes, and check sees the copy before it is placed. The kill
 * tests fork a child that SIGKILLs itself after a chosen step, so the parent can see what a crash
 * leaves: which content is at the path, its mode, and whether any other name remains in the
 * folder.
 */
#include "updater/install.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace shell::updater {
namespace {

using updater_test::TempDir;

// The two contents differ in size, about 100 KB against 300 KB, so a partial or mixed write cannot
// compare equal to either.
const std::string kOld = "#!/bin/sh\necho old\n" + std::string(100000, 'o');
const std::string kNew = "#!/bin/sh\necho new\n" + std::string(300000, 'n');

// Listed in the order the steps happen; the kill tests compare steps by integer value and treat
// renamed and every later step as already placed.
constexpr InstallStep kSteps[] = {InstallStep::created,      InstallStep::written, InstallStep::checked,
                                  InstallStep::mode_set,     InstallStep::synced,  InstallStep::renamed,
                                  InstallStep::folder_synced};

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so the result compares directly with 0751; a failed stat leaves info zeroed and gives 0.
int mode_of(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return static_cast<int>(info.st_mode & 07777);
}

// Sorted because directory_iterator yields entries in no set order, and the tests compare whole
// vectors.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Counts every kind of entry, directories and symlinks included, not only regular files.
size_t entries(const std::string& dir) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++count;
  return count;
}

class Install : public ::testing::Test {
 protected:
  // bin is created before anything is written into it; the target's 0751 and the new file's 0600
  // differ, so a test can tell whether the installed program took the old mode or the copy's own.
  void SetUp() override {
    std::filesystem::create_directory(dir.file("bin"));
    target = dir.file("bin/program");
    updater_test::write_file(target, kOld, 0751);
    updater_test::write_file(dir.file("new"), kNew, 0600);
    // The same descriptor is passed to every install in a test, including those in forked
    // children, which share it with the parent.
    source = open(dir.file("new").c_str(), O_RDONLY);
  }
  void TearDown() override { close(source); }

  // Runs the install in a child process that calls `in_child` first; the child's exit status.
  template <class Fn>
  int in_child(Fn in_child) {
    // Forking keeps a SIGKILL or a change of user away from the test process; the child leaves
    // through _exit so it runs none of the exit handlers or test teardown it inherited.
    pid_t pid = fork();
    if (pid == 0) _exit(in_child());
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal maps to -1, which is how the kill tests tell a kill from a return;
    // a normal exit gives the child's own value, 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir dir;
  std::string target;
  int source = -1;
};

TEST_F(Install, PutsTheNewProgramInPlaceWithTheOldMode) {
  // Keeps the last step reported; a full install must end at folder_synced, the final entry of
  // kSteps.
  InstallStep last{};
  InstallHooks hooks;
  hooks.after_step = [&last](InstallStep step) { last = step; };
  Status status = install_over(source, target, hooks);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(last, InstallStep::folder_synced);
  EXPECT_EQ(updater_test::read_file(target), kNew);
  EXPECT_EQ(mode_of(target), 0751);
  // One entry, the program itself, so no copy was left beside it.
  EXPECT_EQ(entries(dir.file("bin")), 1u) << "nothing is left beside the program";
}

// A kill after any step of the install leaves the old or the new program at its path, and nothing else
// in its folder: the copy has no name until it is renamed into place.
TEST_F(Install, AKillAfterAnyStepLeavesOnlyTheOldOrTheNewProgram) {
  // Each iteration rewrites the old program first, so the rename done in one iteration does not
  // change what the next one expects.
  for (InstallStep crash_after : kSteps) {
    updater_test::write_file(target, kOld, 0751);
    int status = in_child([&] {
      InstallHooks hooks;
      hooks.after_step = [crash_after](InstallStep step) {
        // SIGKILL cannot be caught, so no destructor or clean-up in install_over runs, just as in
        // a real crash.
        if (step == crash_after) kill(getpid(), SIGKILL);  // no clean-up of any kind
      };
      (void)install_over(source, target, hooks);
      // Reached only if the hook never fired; the 0 then fails the assertion that the child was
      // killed.
      return 0;
    });
    ASSERT_EQ(status, -1) << "the child was not killed";
    // For example, a kill after synced must leave kOld, while a kill after renamed or
    // folder_synced must leave kNew.
    const bool placed = static_cast<int>(crash_after) >= static_cast<int>(InstallStep::renamed);
    EXPECT_EQ(updater_test::read_file(target), placed ? kNew : kOld)
        << "kill after step " << static_cast<int>(crash_after);
    // The mode must be 0751 whichever content is there, so the copy must already carry the old
    // mode when it takes the program's place.
    EXPECT_EQ(mode_of(target), 0751);
    // Only "program": with the default hooks no copy shows up under its own name, even after a
    // kill before the rename.
    EXPECT_EQ(names_in(dir.file("bin")), std::vector<std::string>{"program"})
        << "kill after step " << static_cast<int>(crash_after);
  }
}

// Where the copy must be staged under a name, a kill can leave it beside the program, never in its
// place; the next install, or the sweep at start, removes it.
TEST_F(Install, ACopyStagedUnderANameThatAKillLeftIsSweptAway) {
  for (InstallStep crash_after : kSteps) {
    updater_test::write_file(target, kOld, 0751);
    int status = in_child([&] {
      InstallHooks hooks;
      // named_staging gives the copy a visible name in bin, so a kill before the rename may leave
      // it there.
      hooks.named_staging = true;
      hooks.after_step = [crash_after](InstallStep step) {
        if (step == crash_after) kill(getpid(), SIGKILL);
      };
      (void)install_over(source, target, hooks);
      return 0;
    });
    ASSERT_EQ(status, -1);
    const bool placed = static_cast<int>(crash_after) >= static_cast<int>(InstallStep::renamed);
    EXPECT_EQ(updater_test::read_file(target), placed ? kNew : kOld);
    // Runs in the parent after the child has died, so no process still holds the copy and the
    // sweep may remove it.
    sweep_staged(target);
    EXPECT_EQ(names_in(dir.file("bin")), std::vector<std::string>{"program"})
        << "kill after step " << static_cast<int>(crash_after);
  }
  // A copy left behind is gone after the next install as well.
  updater_test::write_file(dir.file("bin/program.update-AbC123"), kNew, 0755);
  InstallHooks named;
  named.named_staging = true;
  // Runs in this process with named staging and no kill, so it goes through every step.
  ASSERT_TRUE(install_over(source, target, named).ok());
  EXPECT_EQ(names_in(dir.file("bin")), std::vector<std::string>{"program"});
}

// The sweep takes only what an install of this program left: regular files of the user named like a
// staged copy that no running install holds.
TEST_F(Install, TheSweepTakesOnlyStaleCopiesOfThisProgram) {
  const std::string bin = dir.file("bin");
  updater_test::write_file(bin + "/program.update-Stale1", "x");
  // Locked below with flock, so the sweep must treat it as held by an install that is still
  // running.
  updater_test::write_file(bin + "/program.update-Held01", "x");
  updater_test::write_file(bin + "/other.update-Stale1", "x");
  updater_test::write_file(bin + "/program.update-toolong", "x");
  updater_test::write_file(bin + "/program.update-ab.def", "x");
  updater_test::write_file(bin + "/program.backup", "x");
  updater_test::write_file(dir.file("precious"), "x");
  // A symlink named like a copy: the sweep must remove neither the link nor the file it points to,
  // as the check on precious confirms.
  std::filesystem::create_symlink(dir.file("precious"), bin + "/program.update-Link01");
  std::filesystem::create_directory(bin + "/program.update-Dir001");
  int held = open((bin + "/program.update-Held01").c_str(), O_RDONLY);
  // The exclusive lock is taken before the sweep and released only after it, so the sweep runs
  // while the file is held.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  sweep_staged(target);
  close(held);
  // Of the names created, only program.update-Stale1 is gone: the held copy is locked,
  // other.update-Stale1 belongs to another program, toolong and ab.def do not fit the name form,
  // and the symlink and folder are not regular files.
  EXPECT_EQ(names_in(bin), (std::vector<std::string>{"other.update-Stale1", "program", "program.backup",
                                                     "program.update-Dir001", "program.update-Held01",
                                                     "program.update-Link01", "program.update-ab.def",
                                                     "program.update-toolong"}));
  EXPECT_TRUE(std::filesystem::exists(dir.file("precious")));
}

TEST_F(Install, ThePlaceIsCheckedWithoutLeavingAnything) {
  // The check must pass on a writable folder and create nothing there, as the listing after it
  // confirms.
  Status status = can_install_over(target);
  EXPECT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(names_in(dir.file("bin")), std::vector<std::string>{"program"});
  // On a path with no program, the check must fail with the same message the install gives, so a
  // check made before a download reports what the install itself would.
  EXPECT_EQ(can_install_over(dir.file("bin/none")).error(),
            install_over(source, dir.file("bin/none"), {}).error());
}

TEST_F(Install, AFailedCheckLeavesEverythingAsItWas) {
  InstallHooks hooks;
  // A check that always refuses; install_over must return its message unchanged.
  hooks.check = [](int) -> Status { return fail("A atualização foi recusada: a assinatura não confere."); };
  Status status = install_over(source, target, hooks);
  EXPECT_EQ(status.error(), "A atualização foi recusada: a assinatura não confere.");
  EXPECT_EQ(updater_test::read_file(target), kOld);
  // The refused copy is gone too: only the program is left in bin.
  EXPECT_EQ(entries(dir.file("bin")), 1u);
}

TEST_F(Install, TheCheckSeesTheCopyBesideTheProgram) {
  std::string seen;
  InstallHooks hooks;
  // pread from offset 0 reads the copy whatever the descriptor's offset is; one byte of extra room
  // lets a copy longer than kNew show as a mismatch instead of being cut to kNew's size.
  hooks.check = [&seen](int fd) -> Status {
    seen.resize(kNew.size() + 1);
    seen.resize(static_cast<size_t>(pread(fd, seen.data(), seen.size(), 0)));
    return ok();
  };
  ASSERT_TRUE(install_over(source, target, hooks).ok());
  EXPECT_EQ(seen, kNew);
}

TEST_F(Install, AFolderTheUserCannotWriteGivesAClearFailure) {
  // Only bin is made read-only; the temporary folder and the new file stay readable, so a child
  // running as an ordinary user can still reach the target and open the source.
  chmod(dir.file("bin").c_str(), 0555);
  chmod(dir.path().c_str(), 0755);
  chmod(dir.file("new").c_str(), 0644);
  int status = in_child([&] {
    // As root any folder is writable: the child drops to an ordinary user first.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
    // The child opens its own descriptor after dropping privileges, so the open is made with the
    // ordinary user's rights.
    int fd = open(dir.file("new").c_str(), O_RDONLY);
    Status installed = install_over(fd, target, {});
    // Each failed expectation has its own exit code: 1 if the install succeeded, 2 if the message
    // lacks the expected phrase, 4 if the check disagreed with the install.
    if (installed.ok()) return 1;
    if (installed.error().find("não permite gravar") == std::string::npos) return 2;
    // The check before a download or a close fails the same way.
    Status checked = can_install_over(target);
    return !checked.ok() && checked.error() == installed.error() ? 0 : 4;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(updater_test::read_file(target), kOld);
  EXPECT_EQ(entries(dir.file("bin")), 1u);
  // Gives bin back its write permission so that TempDir's destructor can remove what is inside.
  chmod(dir.file("bin").c_str(), 0755);
}

TEST_F(Install, AMissingProgramIsAFailure) {
  EXPECT_FALSE(install_over(source, dir.file("bin/none"), {}).ok());
  // A folder at the target path must be refused as well.
  EXPECT_FALSE(install_over(source, dir.file("bin"), {}).ok()) << "a folder is no program";
}

}  // namespace
}  // namespace shell::updater
