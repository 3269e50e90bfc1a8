#ifndef PLATFORM_TESTING_TEMP_PREFIX_H_
#define PLATFORM_TESTING_TEMP_PREFIX_H_

#include <string>

#include "platform/posix/posix_file_system.h"
#include "platform/posix/prefix.h"
#include "platform/testing/temp_folder.h"

namespace platform {
namespace testing {

// A fresh prefix laid out in a new temporary folder, with a file system over
// it, all removed by the destructor. Meant as a test fixture member:
//
//   TempPrefix prefix;
//   prefix.files().CreateFile("C:\\x.txt");
//   EXPECT_TRUE(FileAt(prefix.HostPath("C:\\x.txt")));
//
// Hives are not written here; the registry writes its own into folder().
class TempPrefix {
 public:
  // `user` names the profile folder; empty means the current user.
  explicit TempPrefix(const std::string& user = "");

  const posix::Prefix& prefix() const { return prefix_; }
  // The prefix's host folder.
  const std::string& folder() const { return prefix_.folder(); }
  posix::PosixFileSystem& files() { return files_; }
  // Where the Windows path `path` lives on the host ("" when it names no
  // valid place), found as the file system finds it.
  std::string HostPath(const std::string& path);

 private:
  TempFolder temp_;
  posix::Prefix prefix_;
  posix::PosixFileSystem files_;
};

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_TEMP_PREFIX_H_
