#ifndef PLATFORM_FILE_SYSTEM_H_
#define PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/status.h"

namespace platform {

// Every path here is a Windows path in Windows-1252 ("ANSI"): drive letters,
// backslashes (a forward slash is accepted too), "\" for the root of the
// current drive, "." and "..", relative to the process's current folder.

// An open file. Operations raise platform::Exception on an I/O failure.
class File {
 public:
  virtual ~File() = default;
  // Reads up to `n` bytes at the current position and returns how many were
  // read; 0 means the end of the file.
  virtual size_t Read(void* buffer, size_t n) = 0;
  // Writes all `n` bytes or raises (for example when the disk is full).
  virtual void Write(const void* buffer, size_t n) = 0;
  // Moves the position to `offset` bytes from the start. Raises when the
  // offset is negative.
  virtual void Seek(int64_t offset) = 0;
  virtual int64_t Position() = 0;
  virtual int64_t Size() = 0;
  // Forces written data to the disk (fsync). Raises on failure.
  virtual void Sync() = 0;
};

// Who else may open a file while we hold it open (the Windows share modes).
enum class ShareMode {
  kExclusive,  // nobody else may open it
  kDenyWrite,  // others may read, not write
  kDenyNone,   // others may read and write
};

// File attribute bits as Windows reports them.
enum : uint32_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolumeLabel = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrAnyFile = 0x3F,
};

struct FindData {
  std::string name;      // the entry's own name, no folder part
  uint32_t attributes = 0;
  int64_t size = 0;
};

// An open folder listing (FindFirst/FindNext). Closed by its destructor.
class FindHandle {
 public:
  virtual ~FindHandle() = default;
  // Fills `out` with the next matching entry; false when there is none left.
  virtual bool Next(FindData* out) = 0;
};

// A folder opened once to make many files in it (FileSystem::OpenFolder),
// so that each file costs its own open and not a walk of its whole path.
// The folder was checked when it was opened; a file made here lands in that
// very folder even if links above it change meanwhile.
class Folder {
 public:
  virtual ~Folder() = default;
  // The folder's path as it was opened.
  virtual const std::string& Path() const = 0;
  // FileSystem::CreateFile of Path() + "\\" + `name`, with its texts and
  // refusals; `name` is one name, no folder part. The names already in the
  // folder are looked at regardless of letter case as of when the first
  // file is made here; those that others make meanwhile are not.
  virtual std::unique_ptr<File> CreateFile(const std::string& name) = 0;
  // Makes the new folder `name` here (one name, no folder part) and opens
  // it to make files in: a folder just made holds no link, so it needs no
  // check of its own. Its path is Path() + "\\" + `name`. Null when the name
  // is taken, in any letter case as far as this folder knows (see
  // CreateFile), or the folder cannot be made or opened; the caller then
  // takes the long way, FileSystem::OpenFolder, which judges what is there.
  virtual std::unique_ptr<Folder> CreateFolder(const std::string& name) = 0;
  // Opens the existing file `name` here (one name, no folder part) to read,
  // as FileSystem::OpenFile opens Path() + "\\" + `name`, with its texts,
  // refusals and share modes, found in any letter case as CreateFile finds
  // names; except that a link at the name (over a prefix) is refused, not
  // followed, so what opens is a file of this very folder. A pipe or a
  // device is refused without waiting for it.
  virtual std::unique_ptr<File> OpenFile(const std::string& name, ShareMode share) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Creates the file (replacing and truncating an existing one), open for
  // reading and writing, not shared. A link at the last name is not followed
  // but refused, so a link planted where we write cannot send our data
  // elsewhere; an existing file with other names (hard links, as in a prefix
  // copied with `cp -al`) is not emptied but replaced under its name by a new
  // file of its attributes, and the other names keep their bytes. Raises platform::Exception with the text
  // "Cannot create file \"<path>\". <reason>" on failure.
  virtual std::unique_ptr<File> CreateFile(const std::string& path) = 0;
  // Opens an existing file for reading with the given share mode. Raises
  // platform::Exception "Cannot open file \"<path>\". <reason>" on failure.
  virtual std::unique_ptr<File> OpenFile(const std::string& path, ShareMode share) = 0;
  // Opens an existing file for reading and writing, positioned at 0.
  // Raises like OpenFile. Over a prefix a link at the last name is refused,
  // not followed, as CreateFile refuses it.
  virtual std::unique_ptr<File> OpenFileReadWrite(const std::string& path, ShareMode share) = 0;

  // Gives the existing file `path` the content `data` so that it holds the
  // old or the new content at every moment, whatever stops the program or
  // the disk: the data goes to a new file made beside the file under a name
  // nobody else can have chosen (never opening an existing name), which
  // takes the old file's attributes (on a prefix: its mode and owner), is
  // flushed, and then replaces the old file. A link at `path` stays a link and the file it
  // names is replaced. A read-only file, or one that is open, is refused.
  // Raises platform::Exception "Cannot replace file \"<path>\". <reason>",
  // the old file left as it was and the new one removed.
  virtual void ReplaceFile(const std::string& path, const std::string& data) = 0;

  // The changes below never raise: they fail with the system's reason.
  // ("Access is denied." for a read-only file, a folder or an open one.)
  virtual Status DeleteFile(const std::string& path) = 0;
  virtual Status CreateFolder(const std::string& path) = 0;  // parent must exist
  // The folder must be empty, and not the current folder ("The process
  // cannot access the file because it is being used by another process.").
  virtual Status RemoveFolder(const std::string& path) = 0;
  // Each of these returns false on failure and never raises.
  virtual bool FileExists(const std::string& path) = 0;    // a file, not a folder
  virtual bool FolderExists(const std::string& path) = 0;  // a folder
  // Whether `path` is itself a folder (not a link to one) that this user
  // owns and nobody else may write into: a safe place for the program's own
  // temporary files.
  virtual bool IsPrivateFolder(const std::string& path) = 0;
  // Whether `path`, with every link on its way followed, ends up outside
  // `folder` (whose own links are followed too). Of a path that does not
  // exist yet, the part that exists is followed and the rest taken as
  // written. So links above `folder` (the drive letters, the user's shell
  // folders) change nothing; a link below it that leads out of it does, and
  // so does a ".." that climbs out. False when either path names no valid
  // place: nothing can be written there anyway.
  virtual bool LeadsOutOf(const std::string& path, const std::string& folder) = 0;
  // Opens the existing folder `path` to make files in, when it does not
  // lead out of `root` (as LeadsOutOf says). Null when it leads out, is not
  // a folder, or cannot be opened.
  virtual std::unique_ptr<Folder> OpenFolder(const std::string& path, const std::string& root) = 0;
  // Whether `path`, with every link on its way followed (as LeadsOutOf
  // follows them), lands outside the system the program installs into. On
  // Windows nothing does. Over a prefix (and under Wine, whose prefix the
  // Windows build then installs into), what lies outside its drive C: does,
  // except the folders that the prefix's own links in a user's profile lead
  // to (the shell folders Wine links into the host's home): through another
  // drive (Z: is the host's root) or a link, a setup would reach the host's
  // own files. False when the path names no valid place.
  virtual bool LeavesSystem(const std::string& path) = 0;
  // Never raises: fails with the system's reason.
  virtual Status SetCurrentFolder(const std::string& path) = 0;
  virtual std::string CurrentFolder() = 0;  // no trailing backslash except at a root

  // Starts a listing of the entries matching `pattern` ("C:\dir\*.*"; the
  // wildcards * and ? in the last component) whose attributes fit `attr_mask`
  // as FindFirstFile with the VCL's mask does: plain files always match,
  // folders, hidden and system entries only when their bit is in the mask.
  // Writes the first entry to `first`. Returns null when nothing matches or the
  // folder cannot be read. "." and ".." are listed for a folder, as on Windows.
  virtual std::unique_ptr<FindHandle> FindFirst(const std::string& pattern, uint32_t attr_mask,
                                                FindData* first) = 0;

  // The system's folders, as the Windows API reports them.
  virtual std::string TempPath() = 0;        // with a trailing backslash
  virtual std::string WindowsFolder() = 0;   // no trailing backslash
  virtual std::string SystemFolder() = 0;    // no trailing backslash
};

}  // namespace platform

#endif  // PLATFORM_FILE_SYSTEM_H_
