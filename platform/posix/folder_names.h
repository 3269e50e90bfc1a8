#ifndef PLATFORM_POSIX_FOLDER_NAMES_H_
#define PLATFORM_POSIX_FOLDER_NAMES_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace platform {
namespace posix {

// The entry of host folder `folder` whose name is `name` regardless of
// letter case ("" when none is); of several, the first in byte order, so the
// choice does not depend on the order the disk lists them in. Each of
// `found` and `keys` may be null; `keys` gets the key of every entry (the
// hash of its Windows-1252 name in upper case). False when the folder cannot
// be read.
bool ScanFolder(const std::string& folder, const std::string& name, std::string* found,
                std::unordered_set<size_t>* keys);

// What tells one state of a folder from another: any entry made, removed or
// renamed in it moves its modification and change times.
struct Stamp {
  dev_t dev;
  ino_t ino;
  struct timespec mtime, ctime;

  explicit Stamp(const struct stat& st)
      : dev(st.st_dev), ino(st.st_ino), mtime(st.st_mtim), ctime(st.st_ctim) {}
  bool operator==(const Stamp& o) const {
    return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

// The names of the last few folders looked into, so that making many new
// files in one folder does not list it once per file. A folder's names are
// trusted only while its stamp is the one taken before they were listed, or
// after a file we made there; whatever else changes the folder makes the
// next look list it again. (Where the kernel stamps changes only to its
// clock tick, as before Linux 6.13, a change by someone else in the same
// tick as our look can go unseen.) Only keys are kept: a key that is there
// means the name may exist in some letter case, and the folder is then
// looked at.
class FolderNames {
 public:
  // Whether host folder `folder`, whose status is `now`, may hold `name` in
  // any letter case. False is certain, or the folder cannot be listed.
  bool MayHold(const std::string& folder, const struct stat& now, const std::string& name);

  // Notes the entry `name` that we just made in `folder`, whose status was
  // `before` when we looked for the name in it. A change by someone else
  // between that look and this one goes unseen here, as it would between
  // any look and the making of the file.
  void Added(const std::string& folder, const struct stat& before, const std::string& name);

  // Whether host folder `folder`, whose status is `now`, is one we made
  // and have made nothing in since.
  bool KnownEmpty(const std::string& folder, const struct stat& now);

  // Notes the folder `folder` that we just made, empty, so that the first
  // file made in it needs no listing.
  void Made(const std::string& folder);

 private:
  static constexpr size_t kListings = 8;
  struct Listing {
    std::string folder;
    Stamp stamp;
    std::unordered_set<size_t> keys;
  };

  // The listing of `folder`, made the most recent; null when there is none.
  Listing* Known(const std::string& folder);

  // Keeps `listing` as the most recent, in place of an older one of its
  // folder or else of the least recent.
  Listing* Remember(Listing listing);

  std::vector<Listing> listings_;  // the most recent last
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_FOLDER_NAMES_H_
