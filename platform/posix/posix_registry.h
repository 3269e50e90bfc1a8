#ifndef PLATFORM_POSIX_POSIX_REGISTRY_H_
#define PLATFORM_POSIX_POSIX_REGISTRY_H_

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace platform {
namespace posix {

class Hive;

// The registry over a prefix's hive files in Wine's text format: system.reg
// is HKEY_LOCAL_MACHINE, user.reg HKEY_CURRENT_USER. In a prefix whose
// system.reg says "#arch=win64" (or that has none yet: new prefixes are made
// 64-bit) the machine's Software branch is seen as a 32-bit program sees it,
// with the program-files folders that a prefix made without Wine's 32-bit
// half lacks there taken from the 64-bit branch (see Wow64StandIn).
//
// Reads follow the files as they change on disk. Every write is saved at once:
// under a lock shared with other writers (".registry.lock" in the prefix) the
// hive is read again, changed and written to a new file that replaces the old
// one, so the file holds the old or the new content at any moment. A hive that
// cannot be parsed is never written. Nothing here looks for a running Wine
// server (it would save its own copy over ours): the run is refused at
// start-up while one runs (see posix_startup.h).
class PosixRegistry : public Registry {
 public:
  // With a `user`, a hive file that is not there reads as the one a new
  // prefix gets for that user (see fresh_hives.h), so that a prefix still to
  // be made reads as it will be; without one, as an empty hive.
  explicit PosixRegistry(std::string prefix_folder, std::string user = "");
  ~PosixRegistry() override;

  // Null also when the key's hive cannot be parsed (told on standard error).
  std::unique_ptr<RegistryKey> OpenKey(RootKey root, const std::string& path,
                                       RegAccess access) override;
  // Fails also when the hive cannot be parsed or the save fails; nothing is
  // told here (the caller reports the reason).
  Status CreateKey(RootKey root, const std::string& path,
                   std::unique_ptr<RegistryKey>* key) override;
  bool DeleteEmptyKey(RootKey root, const std::string& path) override;

  // Reads both hive files now (a missing one reads as empty). Raises
  // platform::Exception naming the file, and the line where it can be told,
  // when one cannot be read or parsed.
  void Load();

 private:
  struct HiveFile;
  class Key;

  HiveFile& FileOf(RootKey root);
  // The stored path of a program's key path, the 32-bit view applied; false
  // when the path is malformed.
  bool Resolve(RootKey root, const std::string& path, std::vector<std::string>* parts);
  // Brings the cached hive up to date with the file; raises when it cannot
  // be read or parsed.
  void Refresh(HiveFile& file);
  bool Writable(const HiveFile& file) const;
  // Applies `change` to the current hive under the writers' lock and saves
  // the result when `change` returns true. Raises on any failure.
  void Modify(HiveFile& file, const std::function<bool(Hive&)>& change);
  // Tells `message` on standard error unless it was told before.
  void Tell(const std::string& message);

  std::string folder_;
  std::string user_;
  std::unique_ptr<HiveFile> files_[2];
  std::set<std::string> told_;
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_POSIX_REGISTRY_H_
