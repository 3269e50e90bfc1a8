#include "platform/posix/posix_folder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_map>

#include "platform/codepage.h"
#include "platform/posix/claim_existing.h"
#include "platform/posix/file_error_text.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/share_modes.h"

namespace platform {
namespace posix {

namespace {

// A folder open as a descriptor: files are made and opened with openat, so
// an entry costs its open, its share marker, its writes or reads and its
// close, and folders with mkdirat, so a new folder costs that and its open. The folder's
// names are listed once, at the first file made, for the names that exist
// in another letter case; a folder known to be empty needs no listing.
class PosixFolder : public Folder {
 public:
  PosixFolder(int fd, std::string path, WindowsPath win, bool empty)
      : fd_(fd), path_(std::move(path)), win_(std::move(win)), listed_(empty) {}
  ~PosixFolder() override { close(fd_); }

  const std::string& Path() const override { return path_; }

  std::unique_ptr<File> CreateFile(const std::string& name) override {
    const char* what = "Cannot create file";
    const std::string path = path_ + "\\" + name;
    std::string ansi;
    if (!ParseName(name, &ansi)) Raise(what, path, EINVAL, true);
    std::string host = Existing(ansi);
    const int flags = O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_CREAT;
    int fd = -1;
    int error = 0;
    if (host.empty()) {
      host = AnsiToUtf8(ansi);
      fd = openat(fd_, host.c_str(), flags | O_EXCL, 0666);
      if (fd >= 0) {
        names_.emplace(AnsiUpper(ansi), host);
        error = TakeShare(fd, true, ShareMode::kExclusive);
      } else if (errno != EEXIST) {
        Raise(what, path, errno, true);
      }
    }
    if (fd < 0) {
      // An existing file, or one made since the listing. A link there is
      // refused (O_NOFOLLOW) rather than written through.
      fd = openat(fd_, host.c_str(), flags, 0666);
      if (fd < 0) Raise(what, path, errno, true);
      error = ClaimExisting(fd_, host, &fd, true, ShareMode::kExclusive, true);
    }
    if (error != 0) {
      close(fd);
      Raise(what, path, error, true);
    }
    return MakePosixFile(fd, path, true);
  }

  std::unique_ptr<Folder> CreateFolder(const std::string& name) override {
    WindowsPath parsed;
    if (!Parse(name, &parsed) || !Existing(parsed.names.back()).empty()) return nullptr;
    const std::string host = AnsiToUtf8(parsed.names.back());
    if (mkdirat(fd_, host.c_str(), 0777) != 0) return nullptr;
    names_.emplace(AnsiUpper(parsed.names.back()), host);
    // By its name in this folder and not through a link, so what opens is
    // the folder just made, or nothing if another took its name meanwhile.
    const int fd = openat(fd_, host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFolder>(fd, path_ + "\\" + name, std::move(parsed), true);
  }

  std::unique_ptr<File> OpenFile(const std::string& name, ShareMode share) override {
    const char* what = "Cannot open file";
    const std::string path = path_ + "\\" + name;
    std::string ansi;
    if (!ParseName(name, &ansi)) Raise(what, path, EINVAL, true);
    // The name as given first, as nearly every name is on the disk; the
    // folder is listed only when that fails.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
    std::string host = AnsiToUtf8(ansi);
    int fd = openat(fd_, host.c_str(), flags);
    if (fd < 0 && errno == ENOENT) {
      const std::string variant = Existing(ansi);
      if (variant.empty() || variant == host) Raise(what, path, ENOENT, true);
      host = variant;
      fd = openat(fd_, host.c_str(), flags);
    }
    if (fd < 0) Raise(what, path, errno, true);
    if (const int error = ClaimExisting(fd_, host, &fd, false, share, false)) {
      close(fd);
      Raise(what, path, error, true);
    }
    return MakePosixFile(fd, path, share != ShareMode::kDenyNone);
  }

 private:
  // One name that lands in this folder, after the rules any last name
  // follows (trailing periods and spaces go), as `*ansi`. It is parsed on
  // its own, so that a file of a deep folder costs no copy of its names.
  bool ParseName(const std::string& name, std::string* ansi) const {
    WindowsPath alone, parsed;
    alone.drive = win_.drive;
    if (name.find_first_of("\\/:") != std::string::npos ||
        ParseWindowsPath(name, alone, &parsed) != PathError::kNone || parsed.names.size() != 1) {
      return false;
    }
    *ansi = std::move(parsed.names[0]);
    return true;
  }

  // The same name as the whole path of the entry.
  bool Parse(const std::string& name, WindowsPath* parsed) const {
    std::string ansi;
    if (!ParseName(name, &ansi)) return false;
    *parsed = win_;
    parsed->names.push_back(std::move(ansi));
    return true;
  }

  // The host name of the entry named `ansi` in any letter case, the first
  // in byte order of several; "" when there is none.
  std::string Existing(const std::string& ansi) {
    if (!listed_) {
      listed_ = true;
      const int dup = openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      DIR* dir = dup < 0 ? nullptr : fdopendir(dup);
      if (dir == nullptr && dup >= 0) close(dup);
      // A folder that cannot be listed still gets new files; an existing
      // one in another case is then found only by its exact name.
      while (const struct dirent* e = dir == nullptr ? nullptr : readdir(dir)) {
        if (e->d_name[0] == '.' && (e->d_name[1] == '\0' || strcmp(e->d_name, "..") == 0)) continue;
        std::string& known = names_[AnsiUpper(Utf8ToAnsi(e->d_name))];
        if (known.empty() || e->d_name < known) known = e->d_name;
      }
      if (dir != nullptr) closedir(dir);
    }
    const auto found = names_.find(AnsiUpper(ansi));
    return found == names_.end() ? std::string() : found->second;
  }

  int fd_;
  std::string path_;
  WindowsPath win_;
  bool listed_;
  // Upper-case Windows names to their host names.
  std::unordered_map<std::string, std::string> names_;
};

}  // namespace

std::unique_ptr<Folder> MakePosixFolder(int fd, std::string path, WindowsPath win, bool empty) {
  return std::make_unique<PosixFolder>(fd, std::move(path), std::move(win), empty);
}

}  // namespace posix
}  // namespace platform
