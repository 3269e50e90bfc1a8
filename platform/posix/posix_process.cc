#include "platform/posix/posix_process.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/posix/wine_server.h"
#include "platform/posix/host_output_file.h"

namespace platform {
namespace posix {

namespace {

// What the handler needs, set before it is installed: nothing in it may
// allocate or take a lock.
char g_cleanup_folder[PATH_MAX];
volatile std::sig_atomic_t g_cleanup_exit_code = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGHUP, SIGTERM};
struct sigaction g_previous[sizeof kEndingSignals / sizeof kEndingSignals[0]];
bool g_armed = false;

// Deletes every entry of the folder that is not a folder, then the folder.
// O_NOFOLLOW: a link put in the folder's place leads nowhere; unlinkat never
// follows the links inside.
void RemoveCleanupFolder() {
  const int dir = open(g_cleanup_folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return;
  alignas(8) char buffer[4096];
  for (;;) {
    const long n = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      // struct linux_dirent64: inode (8), offset (8), record length (2),
      // type (1), then the name.
      unsigned short length;
      memcpy(&length, buffer + at + 16, sizeof length);
      const char* name = buffer + at + 19;
      if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0) unlinkat(dir, name, 0);
      at += length;
    }
  }
  close(dir);
  rmdir(g_cleanup_folder);
}

extern "C" void OnEndingSignal(int) {
  RemoveCleanupFolder();
  _exit(g_cleanup_exit_code);
}

// Whether the host file `copy` is already what CopyProgram would leave of the
// program open at `self`: a plain file of ours with no other name, mode 0755,
// the same bytes. Reading the two costs less than writing the copy again
// into fresh pages; an installation over an earlier one finds it so.
bool HoldsProgram(const std::string& copy, int self) {
  const int fd = open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat program, there;
  bool same = fstat(self, &program) == 0 && fstat(fd, &there) == 0 && S_ISREG(there.st_mode) &&
              there.st_nlink == 1 && there.st_uid == geteuid() &&
              (there.st_mode & 07777) == 0755 && there.st_size == program.st_size;
  std::vector<char> a(1 << 20), b(1 << 20);
  for (off_t at = 0; same && at < program.st_size;) {
    const ssize_t n = pread(self, a.data(), a.size(), at);
    same = n > 0 && pread(fd, b.data(), static_cast<size_t>(n), at) == n &&
           std::memcmp(a.data(), b.data(), static_cast<size_t>(n)) == 0;
    at += n;
  }
  close(fd);
  return same;
}

}  // namespace

PosixProcess::PosixProcess(std::string prefix_folder, PosixFileSystem& files)
    : prefix_folder_(std::move(prefix_folder)), files_(files) {}

PosixProcess::~PosixProcess() {
  if (claim_fd_ >= 0) close(claim_fd_);
}

void PosixProcess::Sleep(unsigned milliseconds) {
  struct timespec left;
  left.tv_sec = milliseconds / 1000;
  left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void PosixProcess::Exit(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(code);
}

bool PosixProcess::ClaimSetupRun() {
  if (claim_fd_ >= 0) return true;
  struct stat prefix;
  if (stat(prefix_folder_.c_str(), &prefix) != 0) {
    if (errno == ENOENT) return true;
    throw Exception("Cannot open the folder \"" + prefix_folder_ + "\". " + strerror(errno) + ".");
  }
  const std::string folder = WineUserFolder();
  // Another user may have made the folder first: it must be ours and
  // private, or a file in it could be held or replaced by someone else.
  struct stat st;
  if ((mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) || lstat(folder.c_str(), &st) != 0) {
    throw Exception("Cannot make the folder \"" + folder + "\". " + strerror(errno) + ".");
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
    throw Exception("The folder \"" + folder +
                    "\" is not a private folder of this user; setup keeps its claim on the prefix "
                    "there. Remove it and start setup again.");
  }
  const std::string path = folder + "/setup-" + DeviceInodeName(prefix);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw Exception("Cannot open the file \"" + path + "\". " + strerror(errno) + ".");
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return false;
    throw Exception("Cannot lock the file \"" + path + "\". " + strerror(error) + ".");
  }
  claim_fd_ = fd;
  return true;
}

void PosixProcess::CleanUpOnSignal(const std::string& folder, int exit_code) {
  const size_t count = sizeof kEndingSignals / sizeof kEndingSignals[0];
  std::string host;
  if (folder.empty() || !files_.ToHostPath(folder, &host) || host.size() >= PATH_MAX) {
    if (g_armed) {
      for (size_t i = 0; i < count; ++i) sigaction(kEndingSignals[i], &g_previous[i], nullptr);
      g_armed = false;
    }
    return;
  }
  // Signals wait while the handler's data changes.
  sigset_t block, old;
  sigemptyset(&block);
  for (int signal : kEndingSignals) sigaddset(&block, signal);
  sigprocmask(SIG_BLOCK, &block, &old);
  memcpy(g_cleanup_folder, host.c_str(), host.size() + 1);
  g_cleanup_exit_code = exit_code;
  if (!g_armed) {
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    sigfillset(&action.sa_mask);  // one clean-up at a time
    for (size_t i = 0; i < count; ++i) {
      sigaction(kEndingSignals[i], &action, &g_previous[i]);
      // Only a signal that would end the process is ours: one that our
      // starter told us to ignore stays ignored, and one that another part of
      // the program catches (to stop in its own orderly way) stays with it.
      const bool ends_process =
          (g_previous[i].sa_flags & SA_SIGINFO) == 0 && g_previous[i].sa_handler == SIG_DFL;
      if (!ends_process) sigaction(kEndingSignals[i], &g_previous[i], nullptr);
    }
    g_armed = true;
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

ProgramCopy PosixProcess::CopyProgram(const std::string& folder) {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string self_path(self, length > 0 ? static_cast<size_t>(length) : 0);
  std::string copy = folder;
  if (!copy.empty() && copy.back() != '\\') copy += '\\';
  copy += Utf8ToAnsi(self_path.substr(self_path.rfind('/') + 1));
  auto fail = [&](const std::string& reason) {
    throw Exception("Cannot create file \"" + copy + "\". " + reason);
  };
  std::string host;
  if (self_path.empty()) fail(std::string("The running program cannot be named: ") + strerror(errno));
  if (!files_.ToHostPath(copy, &host)) fail("The path is not valid here");
  const int in = open(self_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) fail(self_path + ": " + strerror(errno));
  const ProgramCopy made = {copy, "\"" + copy + "\" --after-wine"};
  if (HoldsProgram(host, in)) {
    close(in);
    return made;
  }
  std::string reason;
  try {
    HostOutputFile out(host);
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw Exception(self_path + ": " + strerror(errno));
      if (n == 0) break;
      out.Write(buffer, static_cast<size_t>(n));
    }
    out.Commit(0755);
  } catch (const Exception& error) {
    reason = error.what();
  }
  close(in);
  if (!reason.empty()) fail(reason);
  return made;
}

Status PosixProcess::RemoveWhenEnded(const std::string& file,
                                     const std::vector<std::string>& folders) {
  const Status deleted = files_.DeleteFile(file);
  if (!deleted) return deleted;
  for (const std::string& folder : folders) files_.RemoveFolder(folder);
  return Status();
}

}  // namespace posix
}  // namespace platform
