#include "platform/line_sink.h"

#include <cerrno>
#include <cstring>
#include <ctime>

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

class LogFile : public LineSink {
 public:
  explicit LogFile(std::FILE* file) : file_(file) {}
  ~LogFile() override { std::fclose(file_); }

  void WriteLine(const std::string& line) override {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ ", &utc);
    std::fputs(stamp, file_);
    std::fputs(HostText(line).c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }

 private:
  std::FILE* file_;
};

}  // namespace

void StreamSink::WriteLine(const std::string& line) {
  std::fputs(HostText(line).c_str(), stream_);
  std::fputc('\n', stream_);
  std::fflush(stream_);
}

std::unique_ptr<LineSink> CreateLogFile(const std::string& host_path) {
  // Binary, so the Windows build writes the same bytes as the Linux one.
  std::FILE* file = std::fopen(host_path.c_str(), "wb");
  if (!file) {
    throw Exception("Cannot create log file \"" + host_path + "\". " + std::strerror(errno));
  }
  return std::make_unique<LogFile>(file);
}

}  // namespace platform
