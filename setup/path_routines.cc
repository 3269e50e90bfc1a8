/*
 * Builds and tests Windows path strings by text alone, and derives the run's folders from what the
 * file system reports, adding the backslash where needed.
 */
#include "setup/path_routines.h"

#include "platform/codepage.h"
#include "platform/folders.h"

namespace setup {

namespace {

const char kWorkFolderName[] = "_TavraSetup.dir";

}  // namespace

std::string AddBackslash(const std::string& text) {
  if (!text.empty() && text.back() == '\\') return text;
  return text + '\\';
}

bool IsBelow(const std::string& path, const std::string& folder) {
  // The closing backslash keeps "C:\Suite 12" from counting as below "C:\Suite 1".
  const std::string inside = platform::AnsiUpper(AddBackslash(folder));
  return platform::AnsiUpper(path).compare(0, inside.size(), inside) == 0;
}

std::string StripBrackets(const std::string& text) {
  // Guards the subtraction below, which would wrap around for one character; "{}" passes and gives
  // "".
  if (text.size() < 2) return std::string();
  return text.substr(1, text.size() - 2);
}

bool ForceFolder(platform::FileSystem& files, const std::string& path) {
  return platform::ForceDirectories(files, path);
}

std::string GetSystemFolder(platform::FileSystem& files) {
  return AddBackslash(files.SystemFolder());
}

std::string GetWindowsFolder(platform::FileSystem& files) {
  return AddBackslash(files.WindowsFolder());
}

std::string GetWorkFolder(platform::FileSystem& files) {
  return AddBackslash(files.TempPath()) + kWorkFolderName;
}

}  // namespace setup
