/*
 * Makes temporary folders and removes them in two walks of the tree: the first opens up the
 * folders' permissions, the second deletes from the bottom up.
 */
#include "platform/testing/temp_folder.h"

#include <errno.h>
#include <ftw.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/exception.h"

namespace platform {
namespace testing {
namespace {

int MakeWritable(const char* path, const struct stat* st, int type, struct FTW*) {
  // Deleting an entry needs write and search permission on its folder, not on the entry itself, so
  // files are left alone.
  if (type == FTW_D || type == FTW_DNR) chmod(path, (st->st_mode & 07777) | S_IRWXU);
  return 0;
}

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
  if (type == FTW_DP) {
    rmdir(path);
  } else {
    unlink(path);
  }
  // Zero keeps the walk going, even past an entry that could not be removed.
  return 0;
}

}  // namespace

std::string ReadHostFile(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void RemoveTree(const std::string& host) {
  // FTW_PHYS matters: a prefix holds a link to the host's root.
  nftw(host.c_str(), MakeWritable, 16, FTW_PHYS);
  // FTW_DEPTH reports a folder after its contents, as FTW_DP, so rmdir can find it empty.
  nftw(host.c_str(), RemoveEntry, 16, FTW_PHYS | FTW_DEPTH);
}

TempFolder::TempFolder() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/setup-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    throw Exception("Cannot create a temporary folder: " + std::string(strerror(errno)));
  }
  path_ = buffer.data();
}

TempFolder::~TempFolder() { RemoveTree(path_); }

}  // namespace testing
}  // namespace platform
