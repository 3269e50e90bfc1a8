/*
 * Runs FileProfiles over the files of a temporary prefix, which each test fills through Write
 * before opening profiles by Windows path. The tests cover when the file is read, where a bare
 * name is looked for, and that a file which cannot be opened or read to its end gives only
 * defaults.
 */
#include "platform/file_profiles.h"

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/testing/forwarding_file_system.h"
#include "platform/testing/temp_prefix.h"

namespace platform {
namespace {

class FileProfilesTest : public ::testing::Test {
 protected:
  void Write(const std::string& path, const std::string& text) {
    // The temporary File closes at the end of this statement; CreateFile does not share, so a
    // handle kept longer would block the later Open.
    prefix_.files().CreateFile(path)->Write(text.data(), text.size());
  }

  // Declared before profiles_, which keeps a reference to this prefix's file system.
  testing::TempPrefix prefix_;
  FileProfiles profiles_{prefix_.files()};
};

TEST_F(FileProfilesTest, ReadsTheFileOnceWhenOpened) {
  Write("C:\\setup.inf", "[General]\r\nRoot=C:\\Tavra\r\n");
  auto profile = profiles_.Open("c:\\SETUP.INF");
  Write("C:\\setup.inf", "[General]\r\nRoot=changed\r\n");
  EXPECT_EQ(profile->ReadString("general", "root", "-"), "C:\\Tavra");
  EXPECT_EQ(profiles_.Open("C:\\setup.inf")->ReadString("general", "root", "-"), "changed");
}

TEST_F(FileProfilesTest, NameWithoutFolderIsInTheWindowsFolder) {
  Write(prefix_.files().WindowsFolder() + "\\win.ini", "[S]\nk=windows\n");
  Write("C:\\win.ini", "[S]\nk=root\n");
  ASSERT_TRUE(prefix_.files().SetCurrentFolder("C:\\"));
  EXPECT_EQ(profiles_.Open("win.ini")->ReadString("S", "k", "-"), "windows");
}

TEST_F(FileProfilesTest, UnreadableFileReadsAsEmpty) {
  Write("C:\\locked.inf", "[S]\nk=v\n");
  // Held to the end of the test, so opening locked.inf is refused even with kDenyNone.
  auto lock = prefix_.files().OpenFileReadWrite("C:\\locked.inf", ShareMode::kExclusive);
  for (const char* path : {"C:\\missing.inf", "C:\\no folder\\x.inf", "C:\\bad|name.inf", "", "C:\\locked.inf"}) {
    auto profile = profiles_.Open(path);
    EXPECT_EQ(profile->ReadString("S", "k", "dflt"), "dflt") << path;
    EXPECT_TRUE(profile->ReadSection("S").empty()) << path;
  }
}

// A file whose reads fail after the first piece, as on a failing disk.
class FailingReads : public testing::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::unique_ptr<File> OpenFile(const std::string& path, ShareMode share) override {
    struct Failing : testing::ForwardingFile {
      using ForwardingFile::ForwardingFile;
      int reads = 0;
      size_t Read(void* buffer, size_t n) override {
        if (++reads > 1) throw Exception("Read error");
        return ForwardingFile::Read(buffer, n);
      }
    };
    return std::make_unique<Failing>(target().OpenFile(path, share));
  }
};

TEST_F(FileProfilesTest, FailedReadReadsAsEmpty) {
  // 10008 bytes against Open's 4096-byte buffer: the first read already delivers k=v, the second
  // throws, and "dflt" shows that the partial text was discarded.
  Write("C:\\big.inf", "[S]\nk=v\n" + std::string(10000, ';'));
  FailingReads failing(prefix_.files());
  EXPECT_EQ(FileProfiles(failing).Open("C:\\big.inf")->ReadString("S", "k", "dflt"), "dflt");
}

}  // namespace
}  // namespace platform
