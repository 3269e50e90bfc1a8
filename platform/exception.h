#ifndef PLATFORM_EXCEPTION_H_
#define PLATFORM_EXCEPTION_H_

#include <stdexcept>
#include <string>

namespace platform {

// The program's general failure: it carries one of the program's fixed
// message texts (or a platform service's own text) and nothing else.
// Raised by every layer, caught only at the boundaries the program defines.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A write refused because the disk (or the user's share of it) is full: a
// report may say so before the text, which names only the file.
class DiskFull : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace platform

#endif  // PLATFORM_EXCEPTION_H_
