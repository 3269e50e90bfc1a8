#include "platform/posix/shared_object.h"

#include <dirent.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/testing/memory_resources.h"
#include "platform/testing/temp_folder.h"

namespace platform {
namespace posix {
namespace {

using AnswerFunction = int (*)();

std::string TestObjectBytes() {
  const std::string bytes = testing::ReadHostFile(SHARED_OBJECT_TEST_OBJECT);
  EXPECT_GT(bytes.size(), 0u) << SHARED_OBJECT_TEST_OBJECT;
  return bytes;
}

std::unique_ptr<Resource> AsResource(const std::string& bytes) {
  static testing::MemoryResources resources;
  resources.Add("OBJECT", "TEST", bytes);
  return resources.Find("OBJECT", "TEST");
}

TEST(SharedObjectTest, LoadsTheCarriedBytesAndFindsTheirSymbols) {
  SharedObject object(*AsResource(TestObjectBytes()));
  auto answer = reinterpret_cast<AnswerFunction>(object.Symbol("shared_object_test_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(object.Symbol("no_such_symbol"), nullptr);
}

// An object cut short would be mapped past its end and end the process
// with SIGBUS when touched; it is refused before the loader sees it.
TEST(SharedObjectTest, BytesThatAreNoWholeSharedObjectAreRefused) {
  const std::string object = TestObjectBytes();
  std::string foreign = object;
  foreign[4] = 1;  // ELFCLASS32
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"", "The module is no 64-bit shared object."},
      {"#!/bin/sh\necho hi\n", "The module is no 64-bit shared object."},
      {foreign, "The module is no 64-bit shared object."},
      {object.substr(0, 64), "The module is damaged: it is cut short."},
      {object.substr(0, object.size() / 2), "The module is damaged: it is cut short."},
  };
  for (const auto& c : cases) {
    try {
      SharedObject loaded(*AsResource(c.bytes));
      ADD_FAILURE() << "loaded " << c.bytes.size() << " bytes";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.reason) << c.bytes.size() << " bytes";
    }
  }
}

// With memory files closed to the process (an old kernel, a sandbox), the
// object is loaded by its full name from a temporary file in a folder made
// for it that only we may enter (never from the shared $TMPDIR itself),
// and file and folder are gone at once.
TEST(SharedObjectTest, WithoutMemoryFilesLoadsFromATemporaryFileLeavingNothing) {
  testing::TempFolder temp;
  const std::string bytes = TestObjectBytes();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // memfd_create fails with ENOSYS; every other call is let through.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_memfd_create, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      _exit(10);
    if (syscall(SYS_memfd_create, "probe", 0) >= 0 || errno != ENOSYS) _exit(11);
    setenv("TMPDIR", temp.path().c_str(), 1);
    try {
      SharedObject object(*AsResource(bytes));
      auto answer = reinterpret_cast<AnswerFunction>(object.Symbol("shared_object_test_answer"));
      if (answer == nullptr || answer() != 42) _exit(12);
      auto from = reinterpret_cast<const char* (*)()>(object.Symbol("shared_object_test_loaded_from"));
      auto mode = reinterpret_cast<unsigned (*)()>(object.Symbol("shared_object_test_folder_mode"));
      if (from == nullptr || mode == nullptr) _exit(14);
      const std::string path = from();
      const std::string folder = path.substr(0, path.rfind('/'));
      if (folder.rfind(temp.path() + "/", 0) != 0 || folder.find('/', temp.path().size() + 1) !=
                                                         std::string::npos)
        _exit(15);  // not in a folder of its own right below $TMPDIR
      _exit(S_ISDIR(mode()) && (mode() & 07777) == 0700 ? 0 : 16);
    } catch (...) {
      _exit(13);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  DIR* dir = opendir(temp.path().c_str());
  ASSERT_NE(dir, nullptr);
  int entries = 0;
  while (dirent* e = readdir(dir)) entries += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
  closedir(dir);
  EXPECT_EQ(entries, 0);
}

}  // namespace
}  // namespace posix
}  // namespace platform
