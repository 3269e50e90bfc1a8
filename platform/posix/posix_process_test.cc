#include "platform/posix/posix_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <fstream>
#include <iostream>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "platform/testing/temp_folder.h"
#include "platform/testing/temp_prefix.h"

namespace platform {
namespace posix {
namespace {

class PosixProcessTest : public ::testing::Test {
 protected:
  // Runs `child` in a forked process and returns its wait status.
  static int InChild(const std::function<void()>& child) {
    const pid_t pid = fork();
    if (pid == 0) {
      child();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  testing::TempPrefix prefix_;
  PosixProcess process_{prefix_.folder(), prefix_.files()};
};

TEST_F(PosixProcessTest, SleepLastsAtLeastItsTimeThroughSignals) {
  // A signal that interrupts the sleep must not cut it short.
  struct sigaction action = {};
  action.sa_handler = [](int) {};
  struct sigaction old;
  ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
  const pthread_t sleeper = pthread_self();
  std::thread poke([sleeper] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pthread_kill(sleeper, SIGUSR1);
  });
  const auto start = std::chrono::steady_clock::now();
  process_.Sleep(120);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  poke.join();
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_GE(elapsed, std::chrono::milliseconds(120));
}

TEST_F(PosixProcessTest, ExitFlushesAndEndsWithTheCode) {
  testing::TempFolder temp;
  const std::string out = temp.path() + "/out";
  EXPECT_EXIT(
      {
        if (!freopen(out.c_str(), "w", stdout)) abort();
        printf("buffered");  // still in the C library's buffer
        std::cout << " and streamed";
        process_.Exit(7);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(testing::ReadHostFile(out), "buffered and streamed");
}

// One claim per prefix at a time; it ends with its holder, however that ends.
TEST_F(PosixProcessTest, OneSetupRunPerPrefix) {
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    PosixProcess mine(prefix_.folder(), prefix_.files());
    const char claimed = mine.ClaimSetupRun() ? 'y' : 'n';
    if (write(ready[1], &claimed, 1) != 1) _exit(2);
    char c;
    if (read(release[0], &c, 1) < 0) _exit(2);
    _exit(0);
  }
  char claimed = 0;
  ASSERT_EQ(read(ready[0], &claimed, 1), 1);
  EXPECT_EQ(claimed, 'y');
  EXPECT_FALSE(process_.ClaimSetupRun());
  // Another prefix is another claim.
  testing::TempPrefix other;
  EXPECT_TRUE(PosixProcess(other.folder(), other.files()).ClaimSetupRun());
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(process_.ClaimSetupRun());
  EXPECT_TRUE(process_.ClaimSetupRun());  // held already
  // A claim is not handed down to a child of the holder either.
  EXPECT_EQ(WEXITSTATUS(InChild([&] {
              PosixProcess child(prefix_.folder(), prefix_.files());
              _exit(child.ClaimSetupRun() ? 1 : 0);
            })),
            0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

// Interrupt, hang-up and termination remove the folder's files and the folder,
// never what a link in it names, and end the process with the code given.
TEST_F(PosixProcessTest, EndingSignalsRemoveTheFolder) {
  const std::string outside = prefix_.folder() + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
  std::ofstream(outside + "/keep") << "keep";
  const std::string work = prefix_.HostPath("C:\\work");
  for (int signal : {SIGINT, SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal);
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    for (int i = 0; i < 300; ++i) std::ofstream(work + "/f" + std::to_string(i)) << i;
    ASSERT_EQ(symlink((outside + "/keep").c_str(), (work + "/link").c_str()), 0);
    const int status = InChild([&] {
      process_.CleanUpOnSignal("C:\\work", 4);
      raise(signal);
      _exit(99);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
    EXPECT_NE(access(work.c_str(), F_OK), 0);
    EXPECT_EQ(access((outside + "/keep").c_str(), F_OK), 0);
  }
  // A link in the folder's own place is left alone, and so is what it names.
  ASSERT_EQ(symlink(outside.c_str(), work.c_str()), 0);
  const int status = InChild([&] {
    process_.CleanUpOnSignal("C:\\work", 4);
    raise(SIGTERM);
  });
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_EQ(access((outside + "/keep").c_str(), F_OK), 0);
  // A signal that the program already catches stays with its handler.
  const int caught = InChild([&] {
    signal(SIGTERM, [](int) { _exit(7); });
    process_.CleanUpOnSignal("C:\\work", 4);
    raise(SIGTERM);
  });
  EXPECT_EQ(WEXITSTATUS(caught), 7);
  EXPECT_EQ(access((outside + "/keep").c_str(), F_OK), 0);
  // Put back, the signals end the process as before.
  ASSERT_EQ(unlink(work.c_str()), 0);
  ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
  const int ended = InChild([&] {
    process_.CleanUpOnSignal("C:\\work", 4);
    process_.CleanUpOnSignal("", 0);
    raise(SIGTERM);
  });
  EXPECT_TRUE(WIFSIGNALED(ended));
  EXPECT_EQ(access(work.c_str(), F_OK), 0);
}

TEST_F(PosixProcessTest, RemoveWhenEndedRemovesARunningProgramAtOnce) {
  // A program of its own, running while it is removed.
  const std::string folder = prefix_.HostPath("C:\\windows\\Installer\\Suite");
  ASSERT_EQ(system(("mkdir -p '" + folder + "' && cp /bin/sleep '" + folder + "/copy'").c_str()), 0);
  const pid_t running = fork();
  if (running == 0) {
    execl((folder + "/copy").c_str(), "copy", "5", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Until the child runs the copy.
  const std::string exe = "/proc/" + std::to_string(running) + "/exe";
  for (int i = 0; i < 500; ++i) {
    char target[4096];
    const ssize_t n = readlink(exe.c_str(), target, sizeof target);
    const std::string name = n > 5 ? std::string(target + n - 5, 5) : "";
    if (name == "/copy") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ofstream(prefix_.HostPath("C:\\windows\\mine.txt")) << "the user's";
  EXPECT_TRUE(process_.RemoveWhenEnded(
      "C:\\windows\\Installer\\Suite\\copy",
      {"C:\\windows\\Installer\\Suite\\", "C:\\windows\\Installer\\", "C:\\windows\\"}));
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  // Each folder where empty: the one holding the user's file stays.
  EXPECT_NE(access(prefix_.HostPath("C:\\windows\\Installer").c_str(), F_OK), 0);
  EXPECT_EQ(access(prefix_.HostPath("C:\\windows\\mine.txt").c_str(), F_OK), 0);
  // No file to remove: the reason, and the folders untouched.
  ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
  EXPECT_FALSE(process_.RemoveWhenEnded("C:\\windows\\Installer\\Suite\\copy",
                                        {"C:\\windows\\Installer\\Suite\\"})
                   .reason()
                   .empty());
  EXPECT_EQ(access(folder.c_str(), F_OK), 0);
}

// The copy is the program's own bytes, mode 0755, one plain file of its
// own; one already so is left (the same inode), anything else replaced.
TEST_F(PosixProcessTest, CopyProgramLeavesACopyThatHoldsTheProgramAndReplacesAnyOther) {
  const std::string folder = "C:\\windows\\Installer\\Suite\\";
  ASSERT_EQ(system(("mkdir -p '" + prefix_.HostPath(folder) + "'").c_str()), 0);
  const std::string program = testing::ReadHostFile("/proc/self/exe");
  const std::string copy = prefix_.HostPath(process_.CopyProgram(folder).path);
  auto inode = [&] {
    struct stat st;
    return lstat(copy.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  auto expect_the_program = [&] {
    struct stat st;
    ASSERT_EQ(lstat(copy.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_TRUE(testing::ReadHostFile(copy) == program);
  };
  expect_the_program();
  const ino_t first = inode();
  process_.CopyProgram(folder);
  EXPECT_EQ(inode(), first) << "a copy that holds the program stays";
  const std::string elsewhere = prefix_.HostPath("C:\\elsewhere");
  const std::vector<std::pair<const char*, std::function<void()>>> others = {
      {"its last byte changed",
       [&] {
         std::fstream(copy, std::ios::in | std::ios::out | std::ios::binary)
             .seekp(-1, std::ios::end)
             .put(static_cast<char>(program.back() ^ 1));
       }},
      {"cut short", [&] { ASSERT_EQ(truncate(copy.c_str(), 100), 0); }},
      {"mode 0644", [&] { ASSERT_EQ(chmod(copy.c_str(), 0644), 0); }},
      {"another name", [&] { ASSERT_EQ(link(copy.c_str(), elsewhere.c_str()), 0); }},
      {"a link to the program's bytes",
       [&] {
         ASSERT_EQ(rename(copy.c_str(), elsewhere.c_str()), 0);
         ASSERT_EQ(symlink(elsewhere.c_str(), copy.c_str()), 0);
       }},
  };
  for (const auto& [what, change] : others) {
    SCOPED_TRACE(what);
    unlink(elsewhere.c_str());
    change();
    process_.CopyProgram(folder);
    expect_the_program();
  }
  // The other name and the link's file keep what they held.
  EXPECT_TRUE(testing::ReadHostFile(elsewhere) == program);
}

}  // namespace
}  // namespace posix
}  // namespace platform
