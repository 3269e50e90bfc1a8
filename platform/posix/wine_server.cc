#include "platform/posix/wine_server.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/exception.h"
#include "platform/posix/hive_file.h"

namespace platform {
namespace posix {
namespace {

// The name in the prefix's "wineserver" file, or "" when there is no usable
// one. The file is the prefix owner's to write, but a name that could lead
// out of the temporary folder is never followed.
std::string PrivateFolderName(const std::string& folder) {
  std::string name;
  try {
    // A folder name; Wine writes the file itself, never a link.
    name = ReadHostFile(folder + "/wineserver", 4096, false);
  } catch (const Exception&) {
    return "";
  }
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return "";
  }
  return name;
}

}  // namespace

std::string WineUserFolder() { return "/tmp/.wine-" + std::to_string(getuid()); }

std::string DeviceInodeName(const struct stat& st) {
  char name[40];
  snprintf(name, sizeof name, "%llx-%llx", static_cast<unsigned long long>(st.st_dev),
           static_cast<unsigned long long>(st.st_ino));
  return name;
}

std::vector<std::string> WineServerFolders(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return {};
  const std::string server = "/server-" + DeviceInodeName(st);
  std::vector<std::string> folders{WineUserFolder() + server};
  const std::string name = PrivateFolderName(folder);
  if (!name.empty()) {
    const char* tmpdir = getenv("TMPDIR");
    std::string temp = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
    while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
    folders.push_back(temp + "/" + name + server);
    if (temp != "/tmp") folders.push_back("/tmp/" + name + server);
  }
  return folders;
}

bool WineServerRuns(const std::string& folder, long* pid) {
  for (const std::string& server : WineServerFolders(folder)) {
    const std::string lock = server + "/lock";
    int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct flock query = {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    query.l_start = 0;
    query.l_len = 1;
    const bool held = fcntl(fd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK;
    close(fd);
    if (held) {
      if (pid != nullptr) *pid = query.l_pid > 0 ? query.l_pid : 0;
      return true;
    }
  }
  return false;
}

bool ContinueAfterWineServer(const std::string& folder, unsigned timeout_seconds) {
  const pid_t child = fork();
  // Without a child the wait cannot be had: the run goes on here, and meets
  // the server as any run does.
  if (child < 0) return true;
  if (child > 0) return false;
  setsid();
  for (unsigned waited = 0; waited < timeout_seconds * 4 && WineServerRuns(folder); ++waited) {
    usleep(250000);
  }
  return true;
}

}  // namespace posix
}  // namespace platform
