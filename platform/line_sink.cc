#include "platform/line_sink.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/codepage.h"
#include "platform/exception.h"

namespace platform {

namespace {

std::string HostText(const std::string& line) {
#ifdef _WIN32
  return line;
#else
  return AnsiToUtf8(line);
#endif
}

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ ", &utc);
  return stamp;
}

[[noreturn]] void Refuse(const std::string& host_path, const std::string& reason) {
  throw Exception("Cannot create log file \"" + host_path + "\". " + reason);
}

#ifdef _WIN32

class LogFile : public LineSink {
 public:
  explicit LogFile(std::FILE* file) : file_(file) {}
  ~LogFile() override { std::fclose(file_); }

  void WriteLine(const std::string& line) override {
    const std::string text = TimeStamp() + HostText(line) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
        std::fflush(file_) != 0) {
      if (failure_.empty()) failure_ = std::strerror(errno);
    }
  }
  std::string Failure() const override { return failure_; }

 private:
  std::FILE* file_;
  std::string failure_;
};

#else

// Each line goes to the end of the file in one write (O_APPEND), so lines of
// two runs logging to one file do not overwrite each other.
class LogFile : public LineSink {
 public:
  explicit LogFile(int fd) : fd_(fd) {}
  ~LogFile() override { close(fd_); }

  void WriteLine(const std::string& line) override {
    const std::string text = TimeStamp() + HostText(line) + "\n";
    for (size_t done = 0; done < text.size();) {
      const ssize_t put = write(fd_, text.data() + done, text.size() - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        if (failure_.empty()) failure_ = std::strerror(put < 0 ? errno : ENOSPC);
        return;
      }
      done += static_cast<size_t>(put);
    }
  }
  std::string Failure() const override { return failure_; }

 private:
  int fd_;
  std::string failure_;
};

#endif

}  // namespace

void StreamSink::WriteLine(const std::string& line) {
  std::fputs(HostText(line).c_str(), stream_);
  std::fputc('\n', stream_);
  std::fflush(stream_);
}

void StreamSink::WriteLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::fputs(HostText(line).c_str(), stream_);
    std::fputc('\n', stream_);
  }
  std::fflush(stream_);
}

std::unique_ptr<LineSink> CreateLogFile(const std::string& host_path) {
#ifdef _WIN32
  // Binary, so the Windows build writes the same bytes as the Linux one.
  std::FILE* file = std::fopen(host_path.c_str(), "ab");
  if (!file) Refuse(host_path, std::strerror(errno));
  return std::make_unique<LogFile>(file);
#else
  // Never through a link at the name, and never blocking on a pipe with no
  // reader: both are refused below, as are devices.
  const int fd =
      open(host_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
           0644);
  if (fd < 0) {
    if (errno == ELOOP) Refuse(host_path, "It is a symbolic link.");
    if (errno == ENXIO) Refuse(host_path, "It is not a plain file.");
    Refuse(host_path, std::strerror(errno));
  }
  struct stat st;
  const char* refusal = nullptr;
  if (fstat(fd, &st) != 0) {
    refusal = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    refusal = "It is not a plain file.";
  } else if (st.st_nlink > 1) {
    // Our lines would land in the file it shares with another name.
    refusal = "It has other names (hard links).";
  }
  if (refusal != nullptr) {
    const std::string reason = refusal;
    close(fd);
    Refuse(host_path, reason);
  }
  return std::make_unique<LogFile>(fd);
#endif
}

}  // namespace platform
