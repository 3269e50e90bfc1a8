#include "setup/setup_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/exception.h"
#include "setup/testing/run_fixture.h"

namespace setup {
namespace {

using ::testing::ElementsAre;

class RunRoutinesTest : public testing::RunFixture {
 protected:
  SetupRun run{platform, ui};
};

TEST_F(RunRoutinesTest, WorkFolderGetsBackslashBeforeItsName) {
  struct TempWithoutBackslash : platform::testing::ForwardingFileSystem {
    using ForwardingFileSystem::ForwardingFileSystem;
    std::string TempPath() override { return "C:\\TEMP"; }
  } temp(files);
  EXPECT_EQ("C:\\TEMP\\_TavraSetup.dir", GetWorkFolder(temp));
  EXPECT_EQ(testing::kWork, GetWorkFolder(files));
}

// The install root is the script's raw text; without one it is the default,
// whose trailing backslash doubles the one a path writes after the macro.
TEST_F(RunRoutinesTest, InitSetupKeepsTheRawInstallRoot) {
  const std::pair<std::string, const char*> cases[] = {
      {testing::SmallScript(), "[PROGRAMFILES]\\Tavra\\Suite"},
      {testing::Lines({"[general]", "ROOT=[SYSTEM]x"}), "[SYSTEM]x"},
      {testing::Lines({"[General]", "Title=T"}), "c:\\program files\\tavra\\"},
  };
  for (const auto& [script, install] : cases) {
    resources.Add("Setup", "GLOBAL", script);
    ui.QueueMessageBoxAnswer(frontend::kIdYes);
    EXPECT_TRUE(run.InitSetup());
    EXPECT_EQ(install, run.macros.Value(FolderMacros::kInstall));
    EXPECT_TRUE(run.CleanupSetup());
  }
  EXPECT_EQ("c:\\program files\\tavra\\\\Help\\", run.ExpandMacros("[INSTALL]\\Help\\"));
}

// A work folder that cannot be written stops InitSetup with the system's
// reason, before the question; the clean-up still succeeds.
TEST_F(RunRoutinesTest, InitSetupRaisesWhenTheWorkFolderCannotBeWritten) {
  struct NoCreate : platform::testing::ForwardingFileSystem {
    using ForwardingFileSystem::ForwardingFileSystem;
    std::unique_ptr<platform::File> CreateFile(const std::string& path) override {
      throw platform::Exception("Cannot create file \"" + path + "\". Access is denied.");
    }
  } read_only(files);
  platform::Platform locked{read_only, registry, resources, profiles, shell, process, startup};
  SetupRun locked_run(locked, ui);
  try {
    locked_run.InitSetup();
    ADD_FAILURE() << "InitSetup did not raise";
  } catch (const platform::Exception& error) {
    EXPECT_EQ(std::string("Cannot create file \"") + testing::kWork +
                  "\\setup.inf\". Access is denied.",
              error.Message());
  }
  EXPECT_TRUE(ui.MessageBoxes().empty());
  EXPECT_EQ(nullptr, locked_run.SetupIni);
  EXPECT_TRUE(locked_run.CleanupSetup());
}

// [Paths] values are expanded and given a backslash; an empty one creates
// nothing, and missing parents are made on the way.
TEST_F(RunRoutinesTest, CreatePathsMakesEveryFolderWithItsParents) {
  resources.Add("Setup", "GLOBAL",
                testing::Lines({"[General]", "Root=C:\\Suite", "[Paths]", "Deep=[INSTALL]\\a\\b\\c",
                                "Empty=", "Same=[INSTALL]\\a\\"}));
  ui.QueueMessageBoxAnswer(frontend::kIdYes);
  ASSERT_TRUE(run.InitSetup());
  files.folders_created.clear();
  EXPECT_TRUE(run.CreatePaths());
  EXPECT_THAT(files.folders_created,
              ElementsAre("C:\\Suite", "C:\\Suite\\a", "C:\\Suite\\a\\b", "C:\\Suite\\a\\b\\c"));
  run.CleanupSetup();
}

// Leftovers of an earlier run are emptied with this run's files; a sub-folder
// survives, and then so does the work folder.
TEST_F(RunRoutinesTest, CleanupDeletesTopLevelFilesAndLeavesSubFolders) {
  ASSERT_TRUE(ForceFolder(files, std::string(testing::kWork) + "\\sub\\"));
  files.CreateFile(std::string(testing::kWork) + "\\old.dat");
  files.CreateFile(std::string(testing::kWork) + "\\sub\\kept.txt");
  ui.QueueMessageBoxAnswer(frontend::kIdYes);
  ASSERT_TRUE(run.InitSetup());

  EXPECT_TRUE(run.CleanupSetup());
  EXPECT_EQ(nullptr, run.SetupIni);
  EXPECT_FALSE(FileThere(std::string(testing::kWork) + "\\old.dat"));
  EXPECT_FALSE(FileThere(std::string(testing::kWork) + "\\setup.inf"));
  EXPECT_FALSE(FileThere(std::string(testing::kWork) + "\\License.txt"));
  EXPECT_TRUE(FileThere(std::string(testing::kWork) + "\\sub\\kept.txt"));
  EXPECT_TRUE(FolderThere(testing::kWork));
}

TEST(DefaultHandlerTest, EndsTheTextWithAFullStop) {
  const std::pair<const char*, const char*> cases[] = {
      {"Unable to create directory", "Unable to create directory."},
      {"List index out of bounds (0)", "List index out of bounds (0)."},
      {"Already ends.", "Already ends."},
      {"", "."},
  };
  for (const auto& [message, shown] : cases) {
    frontend::scripted::ScriptedFrontEnd ui;
    ui.SetApplicationTitle("Setup");
    ShowException(ui, message);
    ASSERT_EQ(1u, ui.MessageBoxes().size());
    EXPECT_EQ(shown, ui.MessageBoxes()[0].text);
    EXPECT_EQ("Setup", ui.MessageBoxes()[0].caption);
    EXPECT_EQ(frontend::kMbIconHand | frontend::kMbOk, ui.MessageBoxes()[0].style);
  }
}

}  // namespace
}  // namespace setup
