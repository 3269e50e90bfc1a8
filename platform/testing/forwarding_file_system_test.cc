#include "platform/testing/forwarding_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/testing/file_system_contract.h"
#include "platform/testing/temp_prefix.h"

namespace platform {
namespace testing {
namespace {

class ForwardingUnderTest : public FileSystemUnderTest {
 public:
  ForwardingUnderTest() { prefix_.files().CreateFolder(root()); }
  FileSystem& files() override { return forwarding_; }
  std::string root() override { return "C:\\contract"; }

 private:
  TempPrefix prefix_;
  ForwardingFileSystem forwarding_{prefix_.files()};
};

std::unique_ptr<FileSystemUnderTest> MakeForwarding() {
  return std::make_unique<ForwardingUnderTest>();
}

INSTANTIATE_TEST_SUITE_P(Forwarding, FileSystemContract, ::testing::Values(&MakeForwarding));

// The pattern the doubles are for: a disk that fills up at the third write.
class FillingFile : public ForwardingFile {
 public:
  FillingFile(std::unique_ptr<File> target, int* writes)
      : ForwardingFile(std::move(target)), writes_(writes) {}
  void Write(const void* buffer, size_t n) override {
    if (++*writes_ == 3)
      throw Exception("Cannot write to file. There is not enough space on the disk.");
    ForwardingFile::Write(buffer, n);
  }

 private:
  int* writes_;
};

class FillingDisk : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

 protected:
  std::unique_ptr<File> Created(const std::string&, std::unique_ptr<File> file) override {
    return std::make_unique<FillingFile>(std::move(file), &writes_);
  }

 private:
  int writes_ = 0;
};

TEST(ForwardingFileSystem, OverridesOnlyWhatATestBreaks) {
  TempPrefix prefix;
  FillingDisk disk(prefix.files());
  std::unique_ptr<File> f = disk.CreateFile("C:\\out.bin");
  f->Write("ab", 2);
  f->Write("cd", 2);
  EXPECT_THROW(f->Write("ef", 2), Exception);
  EXPECT_EQ(f->Size(), 4);  // the rest still reaches the real file
  f.reset();
  std::unique_ptr<File> in = disk.OpenFile("C:\\out.bin", ShareMode::kDenyWrite);
  char buffer[8];
  EXPECT_EQ(std::string(buffer, in->Read(buffer, sizeof buffer)), "abcd");
}

// Files made in a folder opened through the decorator pass through it too.
TEST(ForwardingFileSystem, SeesFilesMadeInItsFolders) {
  TempPrefix prefix;
  FillingDisk disk(prefix.files());
  std::unique_ptr<Folder> folder = disk.OpenFolder("C:\\windows", "C:\\");
  ASSERT_NE(folder, nullptr);
  std::unique_ptr<File> f = folder->CreateFile("out.bin");
  f->Write("ab", 2);
  f->Write("cd", 2);
  EXPECT_THROW(f->Write("ef", 2), Exception);
}

// A decorator that must act first (a journal) hears of each file before it
// exists, whichever way it is made; one that refuses stops it being made.
class RefusingDisk : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::vector<std::string> heard;

 protected:
  void Creating(const std::string& path) override {
    heard.push_back(path);
    if (path.find("refused") != std::string::npos) throw Exception("refused");
  }
};

TEST(ForwardingFileSystem, HearsOfEachFileBeforeItIsMade) {
  TempPrefix prefix;
  RefusingDisk disk(prefix.files());
  disk.CreateFile("C:\\one.bin");
  std::unique_ptr<Folder> folder = disk.OpenFolder("C:\\windows", "C:\\");
  ASSERT_NE(folder, nullptr);
  folder->CreateFile("two.bin");
  EXPECT_THROW(folder->CreateFile("refused.bin"), Exception);
  EXPECT_THROW(disk.CreateFile("C:\\refused.bin"), Exception);
  EXPECT_EQ(disk.heard, (std::vector<std::string>{"C:\\one.bin", "C:\\windows\\two.bin",
                                                  "C:\\windows\\refused.bin",
                                                  "C:\\refused.bin"}));
  EXPECT_FALSE(prefix.files().FileExists("C:\\windows\\refused.bin"));
  EXPECT_FALSE(prefix.files().FileExists("C:\\refused.bin"));
}

// Folders are heard of before they are made and once they were, by path
// and in an opened folder alike, and the files of a folder made in an
// opened folder pass through the decorator too; a folder not made is not
// heard of as made.
class FolderWatch : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::vector<std::string> heard;

 protected:
  void Creating(const std::string& path) override { heard.push_back("file " + path); }
  void CreatingFolder(const std::string& path) override { heard.push_back("making " + path); }
  void CreatedFolder(const std::string& path) override { heard.push_back("made " + path); }
};

TEST(ForwardingFileSystem, HearsOfEachFolderMade) {
  TempPrefix prefix;
  FolderWatch disk(prefix.files());
  ASSERT_TRUE(disk.CreateFolder("C:\\one"));
  EXPECT_FALSE(disk.CreateFolder("C:\\ONE"));
  std::unique_ptr<Folder> one = disk.OpenFolder("C:\\one", "C:\\");
  ASSERT_NE(one, nullptr);
  std::unique_ptr<Folder> two = one->CreateFolder("two");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->CreateFolder("Two"), nullptr);
  two->CreateFile("f.bin");
  EXPECT_EQ(disk.heard,
            (std::vector<std::string>{"making C:\\one", "made C:\\one", "making C:\\ONE",
                                      "making C:\\one\\two", "made C:\\one\\two",
                                      "making C:\\one\\Two", "file C:\\one\\two\\f.bin"}));
  EXPECT_TRUE(prefix.files().FileExists("C:\\one\\two\\f.bin"));
}

}  // namespace
}  // namespace testing
}  // namespace platform
