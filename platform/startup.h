#ifndef PLATFORM_STARTUP_H_
#define PLATFORM_STARTUP_H_

namespace platform {

// What the platform settles once, before the program's first write.
class Startup {
 public:
  virtual ~Startup() = default;
  // Checks that nothing stands in the way of a run that changes the machine,
  // and writes nothing. Raises platform::Exception with a text for the user,
  // naming what is wrong and what to do, when the run must not start.
  virtual void Check() = 0;
  // Check, for a run that only takes away what an installation made: raises
  // too where none can have been made because the machine's own layout is
  // not there yet (on Linux, a prefix folder missing or empty), which
  // Prepare would otherwise make just to find nothing in it.
  virtual void CheckMade() = 0;
  // Checks again, then readies what the other services rely on for writes
  // that stay (on Linux: makes what is missing of the prefix's folders and
  // hive files, and writes what the file system held until then). Raises
  // like Check, nothing written, when the run must not start, and with the
  // reason when something cannot be made.
  virtual void Prepare() = 0;
};

}  // namespace platform

#endif  // PLATFORM_STARTUP_H_
