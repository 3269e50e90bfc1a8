#include "platform/folders.h"

#include "platform/exception.h"

namespace platform {
namespace {

// A loop of its own: find_last_of searches its set once per character, and
// this runs for every file of a plan.
size_t AfterLastDelimiter(const std::string& path) {
  for (size_t at = path.size(); at > 0; --at) {
    if (path[at - 1] == '\\' || path[at - 1] == ':') return at;
  }
  return 0;
}

}  // namespace

std::string ExtractFilePath(const std::string& path) {
  return path.substr(0, AfterLastDelimiter(path));
}

std::string ExtractFileName(const std::string& path) {
  return path.substr(AfterLastDelimiter(path));
}

bool ForceDirectories(FileSystem& files, const std::string& dir) {
  if (dir.empty()) throw Exception("Unable to create directory");
  std::string folder = dir;
  if (folder.back() == '\\') folder.pop_back();
  if (folder.size() < 3 || files.FolderExists(folder)) return true;
  const std::string parent = ExtractFilePath(folder);
  if (parent == folder) return true;
  return ForceDirectories(files, parent) && files.CreateFolder(folder);
}

}  // namespace platform
