#ifndef PLATFORM_TESTING_FORWARDING_FILE_SYSTEM_H_
#define PLATFORM_TESTING_FORWARDING_FILE_SYSTEM_H_

// The forwarding decorators under the names the tests know them by.
#include "platform/forwarding_file_system.h"

namespace platform {
namespace testing {

using platform::ForwardingFile;
using platform::ForwardingFileSystem;

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_FORWARDING_FILE_SYSTEM_H_
