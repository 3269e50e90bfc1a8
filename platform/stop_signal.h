#ifndef PLATFORM_STOP_SIGNAL_H_
#define PLATFORM_STOP_SIGNAL_H_

namespace platform {

// A request from outside the program to stop: SIGINT, SIGTERM or SIGHUP on Linux,
// Ctrl+C, Ctrl+Break or a closed console on Windows. The program looks at it
// at points of its own choosing, so it can stop between two steps and clean
// up. An implementation catches the signals for as long as it lives.
class StopSignal {
 public:
  virtual ~StopSignal() = default;
  // True once a request has arrived.
  virtual bool Raised() = 0;
};

}  // namespace platform

#endif  // PLATFORM_STOP_SIGNAL_H_
