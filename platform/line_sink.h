#ifndef PLATFORM_LINE_SINK_H_
#define PLATFORM_LINE_SINK_H_

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
  // Each of `lines` as WriteLine writes it; a sink may hand them to the
  // system together, once all are written.
  virtual void WriteLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) WriteLine(line);
  }
  // Why a line could not be written (the first failure), or "" when every
  // line was. Only the log file can tell; a stream cannot.
  virtual std::string Failure() const { return ""; }
};

// A sink over a C stream, `stream` not owned (stdout, stderr).
class StreamSink : public LineSink {
 public:
  explicit StreamSink(std::FILE* stream) : stream_(stream) {}
  void WriteLine(const std::string& line) override;
  void WriteLines(const std::vector<std::string>& lines) override;

 private:
  std::FILE* stream_;
};

// The log file: a host path (as given on the command line), created when
// missing and appended to, never emptied; each line starts with the UTC time
// ("2026-12-14T09:30:05Z "). On Linux a link at the name, a file with other
// names (hard links), a pipe or a device is refused at once. Raises
// platform::Exception "Cannot create log file \"<path>\". <reason>" when the
// file cannot be used.
std::unique_ptr<LineSink> CreateLogFile(const std::string& host_path);

}  // namespace platform

#endif  // PLATFORM_LINE_SINK_H_
