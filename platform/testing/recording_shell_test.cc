/*
 * Runs the recording shell through the shared link contract, then tests what only the double
 * offers: the call log, the map of saved links, the live count, and the refusals and creation
 * failures a test can order.
 */
#include "platform/testing/recording_shell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/testing/shell_link_contract.h"
#include "platform/testing/temp_prefix.h"

namespace platform {
namespace testing {
namespace {

using ::testing::ElementsAre;

// Fits the double to the contract. Shell and contract share one prefix's file system, so folders
// the contract creates are there when Save checks for them.
class RecordingUnderTest : public ShellUnderTest {
 public:
  Shell& shell() override { return shell_; }
  FileSystem& files() override { return prefix_.files(); }
  bool Saved(const std::string& link_path, ShellLinkData* out) override {
    // The map is keyed by the exact text given to Save, so the same spelling is needed to find a
    // link.
    auto it = shell_.saved().find(link_path);
    if (it == shell_.saved().end()) return false;
    *out = {it->second.description, it->second.path, it->second.working_directory,
            static_cast<uint32_t>(it->second.show_command)};
    return true;
  }

 private:
  // Must stay above shell_: members are built in order, and the shell takes a reference to this
  // prefix's files.
  TempPrefix prefix_;
  RecordingShell shell_{prefix_.files()};
};

std::unique_ptr<ShellUnderTest> MakeRecording() { return std::make_unique<RecordingUnderTest>(); }

INSTANTIATE_TEST_SUITE_P(Recording, ShellLinkContract, ::testing::Values(&MakeRecording));

// The double's own part: what it records.
class RecordingShellTest : public ::testing::Test {
 protected:
  // Save refuses a path whose folder is missing, so the tests that save need this one.
  void SetUp() override { ASSERT_TRUE(prefix_.files().CreateFolder("C:\\menu")); }

  TempPrefix prefix_;
  RecordingShell shell{prefix_.files()};
};

TEST_F(RecordingShellTest, RecordsCallsAndSavedFields) {
  {
    // The inner block ends the link's life, which puts "Release" in the log before it is compared.
    auto link = shell.CreateShellLink();
    EXPECT_EQ(shell.live_links(), 1);
    link->SetDescription("Help");
    link->SetPath("C:\\x\\h.hlp");
    link->SetWorkingDirectory("C:\\x");
    link->SetShowCmd(5);
    EXPECT_TRUE(link->Save("C:\\menu\\Help.lnk"));
  }
  EXPECT_EQ(shell.live_links(), 0);
  EXPECT_THAT(shell.calls(), ElementsAre("CreateShellLink", "SetDescription(Help)", "SetPath(C:\\x\\h.hlp)",
                                         "SetWorkingDirectory(C:\\x)", "SetShowCmd(5)",
                                         "Save(C:\\menu\\Help.lnk)", "Release"));
  ASSERT_EQ(shell.saved().count("C:\\menu\\Help.lnk"), 1u);
  const auto& saved = shell.saved().at("C:\\menu\\Help.lnk");
  EXPECT_EQ(saved.description, "Help");
  EXPECT_EQ(saved.path, "C:\\x\\h.hlp");
  EXPECT_EQ(saved.working_directory, "C:\\x");
  EXPECT_EQ(saved.show_command, 5);
}

TEST_F(RecordingShellTest, DeclinedSaveRecordsNoLink) {
  shell.DeclineSave("C:\\menu\\a.lnk");
  EXPECT_FALSE(shell.CreateShellLink()->Save("C:\\menu\\a.lnk"));
  EXPECT_TRUE(shell.CreateShellLink()->Save("C:\\menu\\b.lnk"));
  // c.lnk was never declined by name, so its refusal can only come from this switch.
  shell.DeclineEverySave();
  EXPECT_FALSE(shell.CreateShellLink()->Save("C:\\menu\\c.lnk"));
  // Three saves were tried and only b.lnk got through.
  EXPECT_EQ(shell.saved().size(), 1u);
  EXPECT_EQ(shell.saved().count("C:\\menu\\b.lnk"), 1u);
}

TEST_F(RecordingShellTest, FailsCreationAfterTheGivenCount) {
  shell.FailCreation("Class not registered", 1);
  EXPECT_NE(shell.CreateShellLink(), nullptr);
  try {
    shell.CreateShellLink();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Class not registered");
  }
  EXPECT_EQ(shell.live_links(), 0);
  // The first link is a temporary, released before the second creation starts. That second call is
  // logged before it throws and makes no object, so no second "Release" follows.
  EXPECT_THAT(shell.calls(), ElementsAre("CreateShellLink", "Release", "CreateShellLink"));
}

}  // namespace
}  // namespace testing
}  // namespace platform
