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

}  // namespace platform

#endif  // PLATFORM_EXCEPTION_H_
