#ifndef PLATFORM_STARTUP_H_
#define PLATFORM_STARTUP_H_

namespace platform {

// What the platform settles once, before the program's first write.
class Startup {
 public:
  virtual ~Startup() = default;
  // Checks that nothing stands in the way of a run that changes the machine,
  // then readies what the other services rely on (on Linux, the prefix's
  // folders and hive files). Raises platform::Exception with a text for the
  // user, naming what is wrong and what to do, when the run must not start;
  // nothing has been written then.
  virtual void Prepare() = 0;
};

}  // namespace platform

#endif  // PLATFORM_STARTUP_H_
