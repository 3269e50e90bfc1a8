/*
 * Drives the scripted front end with a small program that owns its window and reacts to start and
 * cancel, then compares the log and the recorded state. The program pumps inside its start
 * handler, so scheduled clicks reach it while Run is still on the stack. Where a program is used,
 * the front end is declared first and therefore outlives the window, which can still log its own
 * destruction.
 */
#include "frontend/scripted/scripted_front_end.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace frontend::scripted {
namespace {

// The caption the program gives the suite's licence.
constexpr char kCaption[] = "Tavra Development License";

using ::testing::ElementsAre;

// A minimal program: on start it pumps a few times, asks when cancelled,
// and closes the window unless told to leave it open.
class FakeProgram : public InstallWindowEvents {
 public:
  // Passes *this before construction has finished, which works because the scripted front end only
  // stores the reference and calls nothing on it until the loop runs.
  explicit FakeProgram(FrontEnd& ui) : ui_(ui), window_(ui.CreateInstallWindow(*this)) {
    window_->PostStartInstall();
  }
  void OnStartInstall() override {
    ++starts;
    for (int i = 0; i < pumps; ++i) ui_.ProcessMessages();
    if (!leave_open) window_->Close();
  }
  void OnCancelClick() override {
    ++cancels;
    // Disabling the button is what turns a second scheduled click into an ignored one.
    window_->SetCancelEnabled(false);
  }
  void Run() { ui_.RunMessageLoop(*window_); }

  int pumps = 3;
  bool leave_open = false;
  int starts = 0;
  int cancels = 0;

 private:
  FrontEnd& ui_;
  std::unique_ptr<InstallWindow> window_;
};

TEST(ScriptedFrontEnd, LoopDeliversTheStartOnceAndEndsWhenClosed) {
  ScriptedFrontEnd ui;
  FakeProgram program(ui);
  program.pumps = 1;
  program.Run();
  EXPECT_EQ(program.starts, 1);
  // There is no "DestroyInstallWindow" at the end because the program still holds its window here.
  EXPECT_THAT(ui.Log(), ElementsAre("CreateInstallWindow", "PostStartInstall", "RunMessageLoop",
                                    "OnStartInstall", "ProcessMessages", "Close"));
  EXPECT_TRUE(ui.Window()->closed);
  EXPECT_FALSE(ui.Window()->left_open);
}

TEST(ScriptedFrontEnd, AWindowLeftOpenIsClosedByTheUser) {
  ScriptedFrontEnd ui;
  {
    // The inner scope destroys the program, and its window with it, before the log is checked.
    FakeProgram program(ui);
    program.leave_open = true;
    program.Run();
  }
  EXPECT_EQ(ui.Log().back(), "DestroyInstallWindow");
  EXPECT_EQ(ui.Log()[ui.Log().size() - 2], "UserClosesWindow");
  EXPECT_TRUE(ui.Window()->left_open);  // the state outlives the window
  EXPECT_FALSE(ui.WindowAlive());
}

TEST(ScriptedFrontEnd, CancelClicksReachTheProgramOnlyWhileTheButtonIsEnabled) {
  ScriptedFrontEnd ui;
  FakeProgram program(ui);
  ui.ClickCancelAtProcessMessages(1);
  ui.ClickCancelAtProcessMessages(2);  // the button is disabled by then
  std::vector<int> hook_calls;
  ui.SetProcessMessagesHook([&](int call) { hook_calls.push_back(call); });
  EXPECT_FALSE(ui.ClickCancel());  // not on screen yet
  program.Run();
  EXPECT_EQ(program.cancels, 1);
  // The hook runs on all three pumps, whether the scheduled click was accepted, ignored or absent.
  EXPECT_THAT(hook_calls, ElementsAre(1, 2, 3));
  // The first ignored click is the one made before Run; pump 1 is accepted and disables the
  // button, so pump 2 is ignored.
  EXPECT_THAT(ui.LogStartingWith({"Click", "SetCancel"}),
              ElementsAre("Click(Cancel) ignored", "Click(Cancel)", "SetCancelEnabled(false)",
                          "Click(Cancel) ignored"));
  EXPECT_FALSE(ui.ClickCancel());  // closed
}

TEST(ScriptedFrontEnd, AnswersComeFromQueuesAndRunOutAsFailures) {
  ScriptedFrontEnd ui;
  ui.QueueMessageBoxAnswer(kIdNo);
  ui.QueueLicenseResult(1);
  EXPECT_EQ(ui.MessageBox(Owner::kInstallWindow, "Sure?", "Installing X", 0x24), kIdNo);
  // The single queued answer is used up by the box above, so this one gets the failure value,
  // logged as 0.
  EXPECT_EQ(ui.MessageBox(Owner::kApplication, "Done", "Setup", 0x40), kIdFailed);
  EXPECT_EQ(ui.ShowLicenseDialog(kCaption, {"a", "b"}), 1);
  EXPECT_EQ(ui.ShowLicenseDialog(kCaption, {}), 2);
  EXPECT_THAT(ui.Log(), ElementsAre("MessageBox(kInstallWindow, Sure?, Installing X, 0x24) -> 7",
                                    "MessageBox(kApplication, Done, Setup, 0x40) -> 0 (no answer)",
                                    "ShowLicenseDialog(2 lines) -> 1",
                                    "ShowLicenseDialog(0 lines) -> 2 (no answer)"));
  // Stops the test here if a box is missing, since the next line indexes the second one.
  ASSERT_EQ(ui.MessageBoxes().size(), 2u);
  EXPECT_EQ(ui.MessageBoxes()[1].style, 0x40u);
}

}  // namespace
}  // namespace frontend::scripted
