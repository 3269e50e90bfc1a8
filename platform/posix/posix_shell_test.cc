/*
 * Runs the shared shell link contract on PosixShell, then checks the link files it leaves in a
 * temporary prefix. Links are made through the shell and read back through the prefix's file
 * system, so the tests compare stored bytes or parsed fields. The later tests cover a link that is
 * replaced, held open or cut short by a full disk.
 */
#include "platform/posix/posix_shell.h"

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/shell_link_format.h"
#include "platform/testing/forwarding_file_system.h"
#include "platform/testing/shell_link_contract.h"
#include "platform/testing/temp_prefix.h"

namespace platform {
namespace posix {
namespace {

class PosixUnderTest : public testing::ShellUnderTest {
 public:
  Shell& shell() override { return shell_; }
  FileSystem& files() override { return prefix_.files(); }
  // The link file read back as the shell's own reader reads it.
  bool Saved(const std::string& link_path, ShellLinkData* out) override {
    // A missing link is an ordinary answer here, false, since the contract also covers saves that
    // are declined.
    if (!files().FileExists(link_path)) return false;
    auto file = files().OpenFile(link_path, ShareMode::kDenyWrite);
    std::string bytes(static_cast<size_t>(file->Size()), '\0');
    if (file->Read(&bytes[0], bytes.size()) != bytes.size()) return false;
    *out = ParseShellLink(bytes).data;
    return true;
  }

 private:
  testing::TempPrefix prefix_;
  // Declared after prefix_ because members are initialized in that order and the shell keeps a
  // reference to the prefix's files.
  PosixShell shell_{prefix_.files()};
};

std::unique_ptr<testing::ShellUnderTest> MakePosix() { return std::make_unique<PosixUnderTest>(); }

using testing::ShellLinkContract;
INSTANTIATE_TEST_SUITE_P(Posix, ShellLinkContract, ::testing::Values(&MakePosix));

class PosixShellTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(files().CreateFolder("C:\\Menu")); }

  FileSystem& files() { return prefix_.files(); }
  std::string ReadAll(const std::string& path) {
    auto file = files().OpenFile(path, ShareMode::kDenyWrite);
    std::string bytes(static_cast<size_t>(file->Size()), '\0');
    EXPECT_EQ(file->Read(&bytes[0], bytes.size()), bytes.size());
    return bytes;
  }
  // A link made the way the program makes one.
  Status MakeLink(Shell& shell, const std::string& name, const std::string& target, const std::string& link_path) {
    auto link = shell.CreateShellLink();
    // The setters' results are ignored, so the returned status speaks for Save alone.
    link->SetDescription(name);
    link->SetPath(target);
    // The working directory is the target file itself, not its folder, and the tests expect it
    // back that way.
    link->SetWorkingDirectory(target);
    link->SetShowCmd(5);
    return link->Save(link_path);
  }

  testing::TempPrefix prefix_;
  PosixShell shell_{prefix_.files()};
};

TEST_F(PosixShellTest, SavesTheLinkInThePrefix) {
  // Saved under a lower-case folder name and read back as C:\Menu, so the path must match whatever
  // its case.
  ASSERT_TRUE(MakeLink(shell_, "Help", "C:\\Tavra\\Help\\tavrad5.hlp", "c:\\menu\\Help.lnk"));
  EXPECT_FALSE(prefix_.HostPath("C:\\Menu\\Help.lnk").empty());
  ParsedShellLink parsed = ParseShellLink(ReadAll("C:\\Menu\\Help.lnk"));
  EXPECT_EQ(parsed.data.description, "Help");
  EXPECT_EQ(parsed.data.path, "C:\\Tavra\\Help\\tavrad5.hlp");
  EXPECT_EQ(parsed.data.working_directory, "C:\\Tavra\\Help\\tavrad5.hlp");
  EXPECT_EQ(parsed.data.show_command, 5u);
}

TEST_F(PosixShellTest, SavesOverAnExistingLink) {
  {
    // The inner block closes the file before the save, which would be declined while it is open.
    // The 1000 bytes would show as a tail of x after a shorter link if the old content were not
    // cut off.
    auto old = files().CreateFile("C:\\Menu\\License.lnk");
    old->Write(std::string(1000, 'x').data(), 1000);
  }
  ASSERT_TRUE(MakeLink(shell_, "License", "C:\\Tavra\\license.txt", "C:\\Menu\\License.lnk"));
  const std::string bytes = ReadAll("C:\\Menu\\License.lnk");
  EXPECT_EQ(bytes, EncodeShellLink({"License", "C:\\Tavra\\license.txt", "C:\\Tavra\\license.txt", 5}));
}

TEST_F(PosixShellTest, DeclinesWhileTheLinkIsHeldOpen) {
  ASSERT_TRUE(MakeLink(shell_, "Help", "C:\\x.txt", "C:\\Menu\\Help.lnk"));
  const std::string before = ReadAll("C:\\Menu\\Help.lnk");
  {
    // Held only within this block: the exclusive mode would also stop ReadAll from opening the
    // link afterwards.
    auto held = files().OpenFile("C:\\Menu\\Help.lnk", ShareMode::kExclusive);
    EXPECT_FALSE(MakeLink(shell_, "Other", "C:\\y.txt", "C:\\Menu\\Help.lnk"));
  }
  EXPECT_EQ(ReadAll("C:\\Menu\\Help.lnk"), before);
}

// A disk that fills up while the link is written.
class FullDisk : public testing::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::unique_ptr<File> CreateFile(const std::string& path) override {
    struct Full : testing::ForwardingFile {
      using ForwardingFile::ForwardingFile;
      void Write(const void* buffer, size_t) override {
        // Ten bytes reach the real file before the failure, so there is a partial link for Save to
        // remove.
        ForwardingFile::Write(buffer, 10);
        throw Exception("There is not enough space on the disk.");
      }
    };
    return std::make_unique<Full>(target().CreateFile(path));
  }
};

TEST_F(PosixShellTest, FailedWriteLeavesNoPartialLink) {
  FullDisk disk(files());
  PosixShell shell(disk);
  EXPECT_FALSE(MakeLink(shell, "Help", "C:\\x.txt", "C:\\Menu\\Help.lnk"));
  // Asked of the real file system beneath the full disk, so it shows that the deletion got
  // through.
  EXPECT_FALSE(files().FileExists("C:\\Menu\\Help.lnk"));
}

}  // namespace
}  // namespace posix
}  // namespace platform
