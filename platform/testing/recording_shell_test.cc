#include "platform/testing/recording_shell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/exception.h"

namespace platform {
namespace testing {
namespace {

using ::testing::ElementsAre;

TEST(RecordingShell, RecordsCallsAndSavedFields) {
  RecordingShell shell;
  {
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

TEST(RecordingShell, DeclinedSaveRecordsNoLink) {
  RecordingShell shell;
  shell.DeclineSave("C:\\a.lnk");
  EXPECT_FALSE(shell.CreateShellLink()->Save("C:\\a.lnk"));
  EXPECT_TRUE(shell.CreateShellLink()->Save("C:\\b.lnk"));
  shell.DeclineEverySave();
  EXPECT_FALSE(shell.CreateShellLink()->Save("C:\\c.lnk"));
  EXPECT_EQ(shell.saved().size(), 1u);
  EXPECT_EQ(shell.saved().count("C:\\b.lnk"), 1u);
}

TEST(RecordingShell, FailsCreationAfterTheGivenCount) {
  RecordingShell shell;
  shell.FailCreation("Class not registered", 1);
  EXPECT_NE(shell.CreateShellLink(), nullptr);
  try {
    shell.CreateShellLink();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Class not registered");
  }
  EXPECT_EQ(shell.live_links(), 0);
  EXPECT_THAT(shell.calls(), ElementsAre("CreateShellLink", "Release", "CreateShellLink"));
}

}  // namespace
}  // namespace testing
}  // namespace platform
