/*
 * Keeps file bytes and folder names in two containers, both keyed by the path as Key normalises
 * it. CreateFile and CreateFolder need an existing parent folder, so a tree is built from the
 * drive root down; Put does without that check and can lay down a file anywhere. Files opened on
 * the same entry are handed the same shared byte string. Calls outside this use, such as renaming
 * or finding files, just report failure.
 */
#ifndef TESTS_FUZZ_MEMORY_FILE_SYSTEM_H_
#define TESTS_FUZZ_MEMORY_FILE_SYSTEM_H_

// Just enough of a Windows file system, in memory, for the archive reader
// under the fuzzer: files and folders by path (letter case ignored), no
// listings, no share modes. Keeps fuzzing fast and leaves no litter.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/memory_file.h"

namespace fuzz {

class MemoryFileSystem : public platform::FileSystem {
 public:
  void Put(const std::string& path, const std::string& bytes) {
    files_[Key(path)] = std::make_shared<std::string>(bytes);
  }

  std::unique_ptr<platform::File> CreateFile(const std::string& path) override {
    std::string key = Key(path);
    if (!FolderExists(Parent(key)) || folders_.count(key))
      throw platform::Exception("Cannot create file \"" + path + "\".");
    // A new string takes the entry's place; the old one is not emptied, so a file opened on it
    // earlier does not have its bytes cleared.
    auto data = std::make_shared<std::string>();
    files_[key] = data;
    return std::make_unique<platform::MemoryFile>(data);
  }
  std::unique_ptr<platform::File> OpenFile(const std::string& path, platform::ShareMode) override {
    auto it = files_.find(Key(path));
    if (it == files_.end()) throw platform::Exception("Cannot open file \"" + path + "\".");
    return std::make_unique<platform::MemoryFile>(it->second);
  }
  std::unique_ptr<platform::File> OpenFileReadWrite(const std::string& path,
                                                    platform::ShareMode share) override {
    return OpenFile(path, share);
  }
  bool DeleteFile(const std::string& path) override { return files_.erase(Key(path)) > 0; }
  bool RenameFile(const std::string&, const std::string&) override { return false; }
  bool FileExists(const std::string& path) override { return files_.count(Key(path)) > 0; }
  bool FolderExists(const std::string& path) override {
    std::string key = Key(path);
    // A drive root exists from the start, whatever its letter, which gives CreateFolder its first
    // parent.
    return IsDriveRoot(key) || folders_.count(key) > 0;
  }
  bool CreateFolder(const std::string& path) override {
    std::string key = Key(path);
    if (FolderExists(key) || files_.count(key) || !FolderExists(Parent(key))) return false;
    folders_.insert(key);
    return true;
  }
  bool RemoveFolder(const std::string& path) override { return folders_.erase(Key(path)) > 0; }
  bool IsPrivateFolder(const std::string& path) override { return FolderExists(path); }
  // No links; paths reach here absolute, with ".." already refused by the
  // reader.
  bool LeadsOutOf(const std::string& path, const std::string& folder) override {
    const std::string inner = Key(path), outer = Key(folder);
    // With folder C:\out the outer key has 6 characters, so 7 are compared with "C:\OUT\".
    // C:\out\a matches and is inside; C:\outer differs at the seventh character and leads out. The
    // folder itself counts as inside.
    return inner != outer && inner.compare(0, outer.size() + 1, outer + "\\") != 0;
  }
  bool SetCurrentFolder(const std::string&) override { return false; }
  std::string CurrentFolder() override { return "C:\\"; }
  std::unique_ptr<platform::FindHandle> FindFirst(const std::string&, uint32_t,
                                                  platform::FindData*) override {
    return nullptr;
  }
  std::string TempPath() override { return "C:\\TEMP\\"; }
  std::string WindowsFolder() override { return "C:\\WINDOWS"; }
  std::string SystemFolder() override { return "C:\\WINDOWS\\SYSTEM32"; }

 private:
  // Absolute paths only: upper case, backslashes, no trailing backslash.
  static std::string Key(std::string path) {
    // toupper must be given an unsigned char value; a negative char from an 8-bit name would be
    // undefined behaviour.
    for (char& c : path) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (path.size() > 2 && path.back() == '\\') path.pop_back();
    return path;
  }
  static bool IsDriveRoot(const std::string& key) {
    return key.size() == 2 && key[1] == ':';
  }
  static std::string Parent(const std::string& key) {
    // "C:\A" gives "C:", a drive root. A key without a backslash gives the empty string, which
    // FolderExists turns down, so nothing can be created there.
    size_t cut = key.find_last_of('\\');
    return cut == std::string::npos ? std::string() : key.substr(0, cut);
  }

  std::map<std::string, std::shared_ptr<std::string>> files_;
  std::set<std::string> folders_;
};

}  // namespace fuzz

#endif  // TESTS_FUZZ_MEMORY_FILE_SYSTEM_H_
