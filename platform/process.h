#ifndef PLATFORM_PROCESS_H_
#define PLATFORM_PROCESS_H_

namespace platform {

// Time and process services, behind an interface so that tests can run the
// paced installation without waiting and observe an exit without dying.
class Process {
 public:
  virtual ~Process() = default;
  virtual void Sleep(unsigned milliseconds) = 0;
  // Ends the process at once with `code`. A test double may instead raise
  // ProcessExit; the program's logic never catches that type.
  [[noreturn]] virtual void Exit(int code) = 0;
};

// What a test double of Process raises from Exit. Deliberately not derived
// from std::exception, so that no handler of the program swallows it.
struct ProcessExit {
  int code;
};

}  // namespace platform

#endif  // PLATFORM_PROCESS_H_
