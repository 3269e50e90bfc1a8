#ifndef PLATFORM_LINE_SINK_H_
#define PLATFORM_LINE_SINK_H_

#include <cstdio>
#include <memory>
#include <string>

namespace platform {

// Somewhere lines of text go: the log file, standard output or error. Lines
// are the program's text (Windows-1252); where the host's text is UTF-8
// (Linux) the sinks below write them as UTF-8, so names read right in a
// terminal and in the log.
class LineSink {
 public:
  virtual ~LineSink() = default;
  // Writes `line` and a line end, and hands it to the system at once, so a
  // killed process leaves every line written so far. Never raises: a sink
  // that fails (a full disk, a closed stream) drops the line.
  virtual void WriteLine(const std::string& line) = 0;
};

// A sink over a C stream, `stream` not owned (stdout, stderr).
class StreamSink : public LineSink {
 public:
  explicit StreamSink(std::FILE* stream) : stream_(stream) {}
  void WriteLine(const std::string& line) override;

 private:
  std::FILE* stream_;
};

// The log file: a host path (as given on the command line), created anew;
// each line starts with the UTC time ("2026-12-14T09:30:05Z "). Raises
// platform::Exception "Cannot create log file \"<path>\". <reason>" when the
// file cannot be created.
std::unique_ptr<LineSink> CreateLogFile(const std::string& host_path);

}  // namespace platform

#endif  // PLATFORM_LINE_SINK_H_
