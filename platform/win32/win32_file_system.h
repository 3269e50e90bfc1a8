#ifndef PLATFORM_WIN32_WIN32_FILE_SYSTEM_H_
#define PLATFORM_WIN32_WIN32_FILE_SYSTEM_H_

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace platform {
namespace win32 {

// Windows files and folders through the ANSI file API. Paths go to the
// system unchanged: it parses them, applies the current folder and letter
// case, and enforces share modes. Error texts carry the system's own message
// for the failure (FormatMessageA).
class Win32FileSystem : public FileSystem {
 public:
  std::unique_ptr<File> CreateFile(const std::string& path) override;
  std::unique_ptr<File> OpenFile(const std::string& path, ShareMode share) override;
  std::unique_ptr<File> OpenFileReadWrite(const std::string& path, ShareMode share) override;
  void ReplaceFile(const std::string& path, const std::string& data) override;
  Status DeleteFile(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  Status CreateFolder(const std::string& path) override;
  Status RemoveFolder(const std::string& path) override;
  bool IsPrivateFolder(const std::string& path) override;
  bool LeadsOutOf(const std::string& path, const std::string& folder) override;
  std::unique_ptr<Folder> OpenFolder(const std::string& path, const std::string& root) override;
  bool LeavesSystem(const std::string& path) override;
  Status SetCurrentFolder(const std::string& path) override;
  std::string CurrentFolder() override;
  std::unique_ptr<FindHandle> FindFirst(const std::string& pattern, uint32_t attr_mask,
                                        FindData* first) override;
  std::string TempPath() override;
  std::string WindowsFolder() override;
  std::string SystemFolder() override;
};

}  // namespace win32
}  // namespace platform

#endif  // PLATFORM_WIN32_WIN32_FILE_SYSTEM_H_
