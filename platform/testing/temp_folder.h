#ifndef PLATFORM_TESTING_TEMP_FOLDER_H_
#define PLATFORM_TESTING_TEMP_FOLDER_H_

#include <string>

namespace platform {
namespace testing {

// A new, empty host folder under $TMPDIR (or /tmp), removed with everything
// in it by the destructor. Links inside are removed, never followed.
class TempFolder {
 public:
  // Raises platform::Exception when the folder cannot be made.
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The host path, without a trailing slash.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The bytes of a host file; empty when it cannot be read.
std::string ReadHostFile(const std::string& host);

// Removes `host` and, for a folder, everything below it, without following
// links. Entries without write permission are made writable first.
void RemoveTree(const std::string& host);

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_TEMP_FOLDER_H_
