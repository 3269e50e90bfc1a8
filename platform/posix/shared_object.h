#ifndef PLATFORM_POSIX_SHARED_OBJECT_H_
#define PLATFORM_POSIX_SHARED_OBJECT_H_

#include <string>

#include "platform/resources.h"

namespace platform {
namespace posix {

// A shared object that the program carries as a resource, opened with the
// dynamic loader. Its bytes go to an anonymous in-memory file (memfd);
// where the loader cannot open that (no /proc, memory files that may not
// run code), to a private temporary file that is removed once loaded. No
// other process can change the bytes between writing and loading.
//
// The object stays loaded for the life of the process: libraries such as
// Qt do not survive being unloaded.
class SharedObject {
 public:
  // Loads the object; raises platform::Exception with the loader's reason
  // (a library it needs that is missing, bytes that are no shared object).
  explicit SharedObject(Resource& resource);

  // The address of an exported symbol, or null when there is none.
  void* Symbol(const char* name) const;

 private:
  void* handle_;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_SHARED_OBJECT_H_
