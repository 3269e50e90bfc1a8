/*
 * Runs programs as child processes with captured output, and gives tests a view of host files,
 * prefixes and hive text. Run and RunInTerminal both end in RunWithOutput, where a column count of
 * 0 means a pipe for standard output and a positive one a pseudo-terminal. HostPathIn and
 * HiveString match names by folding both sides with Lower, and HiveString gets its text through
 * ReadFile. Failures to set up a run or to open a file are thrown, while a missing name, key or
 * value is an ordinary result.
 */
#include "tests/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "platform/posix/fresh_hives.h"
#include "platform/posix/prefix.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 0x7F can be, hence the
  // detour through unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string SourceDir() { return SETUP_SOURCE_DIR; }

std::string BuildDir() {
  const char* dir = std::getenv("SETUP_BUILD_DIR");
  // A variable that is set but empty counts as unset.
  return dir != nullptr && *dir != '\0' ? dir : SETUP_BUILD_DIR;
}

namespace {

// The program's standard output on a pseudo-terminal `columns` wide, in raw
// mode so that what arrives is what the program wrote. out[0] is read,
// out[1] is the child's.
void OpenTerminal(int columns, int out[2]) {
  // O_NOCTTY keeps the test process from acquiring this as its controlling terminal.
  out[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (out[0] < 0 || grantpt(out[0]) != 0 || unlockpt(out[0]) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  out[1] = open(ptsname(out[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (out[1] < 0) throw std::runtime_error("cannot open the pseudo-terminal");
  termios mode = {};
  tcgetattr(out[1], &mode);
  // Raw mode turns off output processing, which could otherwise turn "\n" into "\r\n" in the
  // captured bytes.
  cfmakeraw(&mode);
  tcsetattr(out[1], TCSANOW, &mode);
  winsize size = {};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(out[1], TIOCSWINSZ, &size);
}

RunResult RunWithOutput(const std::vector<std::string>& argv, const std::string& input,
                        const std::map<std::string, std::string>& env, int timeout_seconds,
                        int terminal_columns) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec drops the original descriptors in the child, while the dup2 copies survive.
  // Otherwise the child would hold the write end of its own standard input and never see it end.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (terminal_columns > 0) {
    OpenTerminal(terminal_columns, out_pipe);
  } else if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    // Changed after the fork, so the test's own environment stays as it was.
    for (const auto& [name, value] : env) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // No PATH search takes place: argv[0] must be the program's path, and argv must not be empty.
    execv(args[0], args.data());
    // _exit skips the exit handlers and stdio buffers copied from the test process. The caller
    // sees a failed exec as exit code 127.
    _exit(127);
  }
  // While the parent held the write ends, its reads would never report the end of output.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);

  // The child may stop reading early; a write to a closed pipe must not end
  // the test.
  signal(SIGPIPE, SIG_IGN);
  RunResult result;
  size_t written = 0;
  int in_fd = in_pipe[1];
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  bool out_open = true, err_open = true, killed = false;
  // Runs until both outputs have ended, not until the child exits; a descendant that inherited one
  // of them keeps the loop going up to the deadline.
  while (out_open || err_open) {
    std::vector<pollfd> fds;
    if (out_open) fds.push_back({out_pipe[0], POLLIN, 0});
    if (err_open) fds.push_back({err_pipe[0], POLLIN, 0});
    if (in_fd >= 0) fds.push_back({in_fd, POLLOUT, 0});
    // Recomputed on each pass, so a child that keeps printing cannot stretch the limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    // After an interruption or a timeout no revents are set, so the next pass just checks the
    // deadline again.
    if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      if (p.fd == in_fd) {
        const ssize_t n = write(in_fd, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<size_t>(n);
        // Closing once everything is sent gives the child its end of input; a failed write means
        // that it stopped reading.
        if (n < 0 || written == input.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buffer[4096];
      // A terminal whose last writer has gone reads as an error (EIO).
      const ssize_t n = read(p.fd, buffer, sizeof buffer);
      std::string& sink = p.fd == out_pipe[0] ? result.out : result.err;
      if (n > 0) {
        sink.append(buffer, static_cast<size_t>(n));
      } else {
        (p.fd == out_pipe[0] ? out_open : err_open) = false;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace

RunResult Run(const std::vector<std::string>& argv, const std::string& input,
              const std::map<std::string, std::string>& env, int timeout_seconds) {
  return RunWithOutput(argv, input, env, timeout_seconds, 0);
}

RunResult RunInTerminal(const std::vector<std::string>& argv, const std::string& input,
                        const std::map<std::string, std::string>& env, int columns) {
  // 120 seconds is also the default limit of Run.
  return RunWithOutput(argv, input, env, 120, columns);
}

std::string ReadFile(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + host_path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& host_path, const std::string& bytes) {
  fs::create_directories(fs::path(host_path).parent_path());
  std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + host_path);
}

bool Exists(const std::string& host_path) {
  std::error_code ignored;
  // The link itself is examined, so a dangling symbolic link exists. A path that cannot be
  // examined counts as absent.
  return fs::exists(fs::symlink_status(host_path, ignored));
}

std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), folder).generic_string());
  }
  // Directory iteration has no defined order; sorting makes lists comparable.
  std::sort(files.begin(), files.end());
  return files;
}

std::string HostPathIn(const std::string& prefix, const std::string& path) {
  if (path.size() < 2 || std::tolower(static_cast<unsigned char>(path[0])) != 'c' ||
      path[1] != ':') {
    throw std::runtime_error("not a path on drive C: " + path);
  }
  fs::path host = fs::path(prefix) / "drive_c";
  std::istringstream names(path.substr(2));
  for (std::string name; std::getline(names, name, '\\');) {
    // The backslash after "C:" and doubled ones yield empty names. With a folder "windows" on
    // disk, "C:\Windows\new.ini" becomes drive_c/windows/new.ini.
    if (name.empty()) continue;
    std::string found = name;
    std::error_code error;
    // Below a missing folder the iterator only sets the error, so the remaining names are kept as
    // written.
    for (fs::directory_iterator it(host, error), end; !error && it != end; it.increment(error)) {
      if (Lower(it->path().filename().string()) == Lower(name)) {
        found = it->path().filename().string();
        break;
      }
    }
    host /= found;
  }
  return host.string();
}

void LayOutPrefix(const std::string& prefix) {
  const std::string user = platform::posix::Prefix::CurrentUser();
  platform::posix::Prefix(prefix, user).EnsureLayout();
  platform::posix::EnsureHives(prefix, user);
}

bool HiveString(const std::string& hive_host_path, const std::string& key,
                const std::string& value, std::string* out) {
  // Key lines double every backslash of the path; values are "name"="data".
  std::string key_line = "[";
  for (char c : key) key_line += c == '\\' ? std::string("\\\\") : std::string(1, c);
  // The closing bracket keeps "Software\Foo" from matching "Software\Foobar". Only the start of a
  // line is compared, so text after the bracket does not matter.
  key_line = Lower(key_line + "]");
  const std::string value_start = Lower("\"" + value + "\"=\"");

  std::istringstream lines(ReadFile(hive_host_path));
  bool in_key = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      in_key = Lower(line).compare(0, key_line.size(), key_line) == 0;
      continue;
    }
    // The opening quote in value_start limits matches to string data; a line such as
    // "name"=dword:1 is passed over.
    if (!in_key || Lower(line).compare(0, value_start.size(), value_start) != 0) continue;
    std::string data;
    // Lower keeps the length, so the index also fits the original line and the data keeps its
    // letter case. A backslash is dropped and the next character taken as it is: C:\\Dir gives
    // C:\Dir, and \" does not end the data.
    for (size_t i = value_start.size(); i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      data += line[i];
    }
    *out = data;
    return true;
  }
  return false;
}

}  // namespace tests
