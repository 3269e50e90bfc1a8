#ifndef PLATFORM_POSIX_STAGED_FILE_SYSTEM_H_
#define PLATFORM_POSIX_STAGED_FILE_SYSTEM_H_

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/forwarding_file_system.h"
#include "platform/posix/windows_path.h"

namespace platform {
namespace posix {

// A file system that writes nothing to the disk until it is told to: until
// Commit() every folder made, file written and entry deleted is held in
// memory and seen only through this object, on top of what the disk holds.
// So a run can write its work files before the user has agreed to anything,
// and a run that ends without Commit() leaves the disk exactly as it was
// (a prefix that did not exist is never made). Commit() writes what is held
// (folders before what they hold, deletions last) and from then on every
// call goes straight to the disk.
class StagedFileSystem : public ForwardingFileSystem {
 public:
  explicit StagedFileSystem(FileSystem& disk) : ForwardingFileSystem(disk) {}

  // Raises platform::Exception as the disk's calls do when what is held
  // cannot be written; what was written before stays.
  void Commit();
  bool committed() const { return committed_; }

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
  // A drive whose link is not there yet is taken as the start-up will make
  // it (Z: the host's root), so a destination checked before the prefix is
  // made is judged as it will be written to.
  bool LeavesSystem(const std::string& path) override;
  // Until Commit() the Windows folder is the current folder also when the
  // start-up is still to make it, so that paths are judged as they will be
  // written; the disk's own current folder stays where it was meanwhile.
  Status SetCurrentFolder(const std::string& path) override;
  std::string CurrentFolder() override;
  std::unique_ptr<FindHandle> FindFirst(const std::string& pattern, uint32_t attr_mask,
                                        FindData* first) override;

 private:
  struct Held {
    std::string path;                    // absolute, as first written
    std::shared_ptr<std::string> bytes;  // null for a folder
  };
  enum class Kind { kNone, kFile, kFolder };

  // Nothing held, nothing deleted and the disk's current folder ours: a
  // file is what the disk says.
  bool SameAsDisk() const { return held_.empty() && deleted_.empty() && current_.empty(); }
  // The absolute form of `path` and its key (letter case folded); false
  // when the path is not valid.
  bool Key(const std::string& path, WindowsPath* absolute, std::string* key);
  // What `path` is, memory first, then the disk.
  Kind KindOf(const std::string& path);
  Kind KindOfKey(const std::string& key, const std::string& path);
  bool ParentIsFolder(const WindowsPath& absolute);
  std::unique_ptr<File> OpenHeld(const std::string& path);
  // `path` made absolute against our current folder, as given when invalid.
  std::string Absolute(const std::string& path);

  bool committed_ = false;
  std::string current_;  // the current folder while the disk cannot have it; "" otherwise
  std::map<std::string, Held> held_;  // by key; a parent sorts before its entries
  std::map<std::string, std::string> deleted_;  // disk entries gone, by key: their path
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_STAGED_FILE_SYSTEM_H_
