#ifndef PLATFORM_TESTING_STRACE_RUN_H_
#define PLATFORM_TESTING_STRACE_RUN_H_

// Fault injection for tests: runs one DISABLED_ test of the test program
// itself under strace, which can fail or kill the process at a chosen system
// call, and counts the calls a clean run makes.

#include <string>
#include <vector>

namespace platform {
namespace testing {

// Whether strace can be run here.
bool HaveStrace();

// Runs this test program with only `test` ("Suite.DISABLED_Name"), the
// environment variable `variable` set to `value`, under strace with
// `options` ("-e inject=write:error=ENOSPC:when=3"), its output discarded.
// Returns strace's log, written to `log` on the way.
std::string StraceOwnTest(const std::string& test, const std::string& variable,
                          const std::string& value, const std::string& options,
                          const std::string& log);

// One fault to inject: a failure or a kill at the `when`-th call.
struct Fault {
  std::string call;    // "write", "fsync", "rename"
  std::string action;  // "error=ENOSPC", "signal=KILL", ...
  int when = 0;
  // The strace option that injects it.
  std::string Option() const;
  bool Kills() const { return action.compare(0, 7, "signal=") == 0; }
  std::string Describe() const;
};

// The faults a save can meet, at every call of a clean run's log (traced
// with "-e trace=write,fsync,rename"): a full disk and a kill at each write,
// a failed flush and a kill at each fsync, a failed and a killed rename.
std::vector<Fault> EveryFault(const std::string& clean_log);

// How many calls of `call` the faults cover (each meets two faults).
int CallsCovered(const std::vector<Fault>& faults, const std::string& call);

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_STRACE_RUN_H_
