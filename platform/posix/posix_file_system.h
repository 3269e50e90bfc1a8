#ifndef PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
#define PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/posix/prefix.h"
#include "platform/posix/windows_path.h"

namespace platform {
namespace posix {

class FolderNames;
struct ResolvedPath;

// Windows files and folders over a prefix (see prefix.h).
//
// Paths: drive letters are the links in <prefix>/dosdevices; each name of a
// path is looked up as given and, when missing, among the host folder's
// entries regardless of letter case, so new names keep the case the program
// gave. To spare a folder listing for every new name, the names of the last
// few folders looked into are remembered, and trusted only while the
// folder's modification and change times are those seen at the listing (or
// after a file we made there). Names are Windows-1252 here and UTF-8 on
// disk; host names that Windows-1252 cannot hold are listed with '?' in
// their place, as an ANSI program sees them on Windows. See windows_path.h
// for the parsing rules.
//
// The current folder is ours, not the host process's: it starts as the host's
// current folder seen through the drive whose link target holds it most
// closely (usually Z:, or C: inside drive_c), or C:\windows when no drive
// reaches it or its names cannot be written as a Windows path.
//
// Share modes hold between every file this process and our other processes
// open (open-file-description locks on bytes far past any real data); other
// programs on the host do not see them. A file opened with a share mode that
// denies writing reads ahead from the disk in large blocks, as none of our
// opens can change it meanwhile. As on Windows, a file that is open cannot be
// deleted, renamed or replaced, and the current folder cannot be removed. A
// file without the owner's write permission is a read-only file: it cannot
// be opened for writing, replaced or deleted, whatever the host user's
// rights.
//
// The parts live beside: the error texts (file_error_text.h), share modes
// (share_modes.h), the open file (posix_file.h) and the claim of an existing
// one (claim_existing.h), the remembered folder names (folder_names.h), path
// resolution (resolved_path.h), link following (host_links.h), the opened
// folder (posix_folder.h) and FindFirst (posix_find_first.cc).
class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(const Prefix& prefix);
  ~PosixFileSystem() override;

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
  // Checks a folder in one openat2 call with RESOLVE_BENEATH where the
  // kernel has it and the folder's links stay below `root`; otherwise, or
  // when the kernel refuses (an absolute link, a link out and back in),
  // LeadsOutOf decides.
  std::unique_ptr<Folder> OpenFolder(const std::string& path, const std::string& root) override;
  bool LeavesSystem(const std::string& path) override;
  Status SetCurrentFolder(const std::string& path) override;
  std::string CurrentFolder() override;
  std::unique_ptr<FindHandle> FindFirst(const std::string& pattern, uint32_t attr_mask,
                                        FindData* first) override;
  std::string TempPath() override;
  std::string WindowsFolder() override;
  std::string SystemFolder() override;

  // The host path that `path` names, found as every operation finds it.
  // False when the path is not valid or its drive does not exist.
  bool ToHostPath(const std::string& path, std::string* host);

 private:
  // `likely_new`: the caller is about to make the entry, so it is looked
  // for among its folder's names before the disk is asked for it.
  ResolvedPath Resolve(const std::string& path, bool likely_new = false);
  ResolvedPath Resolve(const WindowsPath& path, bool likely_new = false);
  std::unique_ptr<File> Open(const std::string& path, bool create, bool write, ShareMode share);

  Prefix prefix_;
  WindowsPath current_;
  std::unique_ptr<FolderNames> names_;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
