/*
 * Scripts a whole dialogue with the terminal front end through string streams: the answers go in
 * as text and the transcript that comes out is compared with expected bytes. Terminal ties the
 * streams to the front end under test, and Program plays the installer, whose callback runs inside
 * the message loop and drives the window. Drawing and Ctrl-C take effect when ProcessMessages is
 * called, so the position of those calls in a callback is part of what a test checks. The
 * interrupt and pager tests send real SIGINTs to the test process, which would end it if the
 * signal were not caught at that moment.
 */
#include "frontend/terminal/terminal_front_end.h"

#include <signal.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace frontend::terminal {
namespace {

// The caption the program gives the suite's licence.
constexpr char kCaption[] = "Tavra Development License";

using ::testing::HasSubstr;
using ::testing::Not;

struct Terminal {
  explicit Terminal(const std::string& input, TerminalOptions options = {})
      : in(input), ui(in, out, options) {}
  // The front end keeps references to both streams, so they are declared before it: they are built
  // first and destroyed last.
  std::istringstream in;
  std::ostringstream out;
  TerminalFrontEnd ui;
};

// Runs `run` as the installation; Cancel clicks disable the button as the
// program does.
class Program : public InstallWindowEvents {
 public:
  // Posting the start does not run the callback yet. It runs when Run() enters the message loop,
  // so a test can finish its own setup after constructing the program.
  Program(FrontEnd& ui, std::function<void(InstallWindow&)> run)
      : ui_(ui), run_(std::move(run)), window_(ui.CreateInstallWindow(*this)) {
    window_->SetCaption("Installing Suite");
    window_->PostStartInstall();
  }
  void OnStartInstall() override { run_(*window_); }
  // Disabling the button here makes a second Ctrl-C count for nothing until the callback enables
  // it again.
  void OnCancelClick() override {
    ++cancels;
    window_->SetCancelEnabled(false);
  }
  void Run() { ui_.RunMessageLoop(*window_); }

  int cancels = 0;

 private:
  FrontEnd& ui_;
  std::function<void(InstallWindow&)> run_;
  std::unique_ptr<InstallWindow> window_;
};

struct AnswerCase {
  const char* input;
  int expected;
  // One more than the number of lines that were not understood: "what\n" is asked once, rejected,
  // and asked again before the input ends, which makes 2.
  int prompts;
};

// Case, surrounding blanks and a carriage return do not matter, but the word must match: "yess" is
// asked again. The final "yes" has no newline and still counts as an answer.
TEST(TerminalFrontEnd, YesNoQuestionsReadOneLineAndAskAgainUntilTheyUnderstand) {
  const AnswerCase cases[] = {
      {"y\n", kIdYes, 1},       {"YES\n", kIdYes, 1},         {"n\n", kIdNo, 1},
      {" No \r\n", kIdNo, 1},   {"\ny\n", kIdYes, 2},         {"maybe\nn\n", kIdNo, 2},
      {"", kIdFailed, 1},       {"what\n", kIdFailed, 2},     {"yess\nyes", kIdYes, 2},
  };
  for (const AnswerCase& c : cases) {
    Terminal t(c.input);
    EXPECT_EQ(t.ui.MessageBox(Owner::kApplication, "Go?", "Setup", kMbYesNo | kMbIconQuestion),
              c.expected)
        << c.input;
    const std::string out = t.out.str();
    int prompts = 0;
    // The transcript holds the prompt once for each time the question was put, so counting "[y/n]"
    // counts the questions.
    for (size_t at = out.find("[y/n]"); at != std::string::npos; at = out.find("[y/n]", at + 1)) {
      ++prompts;
    }
    EXPECT_EQ(prompts, c.prompts) << c.input;
  }
}

// The pound sign is byte A3 on the way in and C2 A3 on the way out. Both carriage returns become
// line ends, which gives the blank line, and the hand icon turns into the "Error: " prefix.
TEST(TerminalFrontEnd, ABoxShowsItsCaptionAndItsTextAsUtf8Lines) {
  Terminal t("y\nleft over\n");
  t.ui.MessageBox(Owner::kInstallWindow, "Module \"\xA3 5\" failed\r\rContinue?", "Installing X",
                  kMbYesNo | kMbIconHand);
  EXPECT_THAT(t.out.str(), HasSubstr("== Installing X ==\nError: Module \"\xC2\xA3 5\" failed\n\n"
                                     "Continue?\n[y/n] "));
  // Whatever the box did not consume is still in the stream. Reading ahead would take the answer
  // to the next question.
  std::string rest;
  std::getline(t.in, rest);
  EXPECT_EQ(rest, "left over");  // one line per question
}

TEST(TerminalFrontEnd, AnOkBoxWaitsForEnterAndIsNeverAFailure) {
  for (const char* input : {"\n", "anything\n", ""}) {
    Terminal t(input);
    EXPECT_EQ(t.ui.MessageBox(Owner::kApplication, "Done", "Setup", kMbIconInformation), kIdOk);
    EXPECT_THAT(t.out.str(), HasSubstr("Press Enter"));
  }
}

// Accepting returns 1 and declining 2. The end of the input counts as declining, so "ok\n" gives
// 2: the word is not understood and no further line follows.
TEST(TerminalFrontEnd, LicenceIsShownThenAcceptedOrDeclined) {
  const struct {
    const char* input;
    int expected;
  } cases[] = {{"a\n", 1}, {"Accept\n", 1}, {"d\n", 2}, {"DECLINE\n", 2},
               {"\nx\na\n", 1}, {"", 2}, {"ok\n", 2}};
  for (const auto& c : cases) {
    Terminal t(c.input);
    EXPECT_EQ(t.ui.ShowLicenseDialog(kCaption, {"Terms \xA3", "", "End"}), c.expected) << c.input;
    EXPECT_THAT(t.out.str(), HasSubstr("Tavra Development License ==\n\nTerms \xC2\xA3\n\nEnd\n"));
    EXPECT_THAT(t.out.str(), HasSubstr("Accept or decline [a/d] "));
  }
}

bool SigintIsDefault() {
  struct sigaction current = {};
  // With a null new action, sigaction reports the current handling without changing it.
  sigaction(SIGINT, nullptr, &current);
  return current.sa_handler == SIG_DFL;
}

// A publisher's caption and licence, Windows-1252 as the setup carries
// them, reach the terminal in UTF-8.
TEST(TerminalFrontEnd, APublishersCaptionAndLicenceShowInUtf8) {
  // Byte 96 is an en dash in Windows-1252 but a control code in Latin-1, so its three-byte result
  // shows that the conversion uses a real table and does not just widen bytes.
  Terminal t("a\n");
  EXPECT_EQ(t.ui.ShowLicenseDialog("Acme Licence \xA9", {"Notes \x96 Licence", "\xA9 2024"}), 1);
  EXPECT_THAT(t.out.str(),
              HasSubstr("== Acme Licence \xC2\xA9 ==\n\nNotes \xE2\x80\x93 Licence\n\xC2\xA9 2024\n"));
}

TEST(TerminalFrontEnd, LicenceGoesThroughThePagerAndFallsBackWhenItCannotRun) {
  const std::string paged = ::testing::TempDir() + "terminal_pager_out.txt";
  // A file left by an earlier run could otherwise pass for this run's output.
  std::remove(paged.c_str());
  TerminalOptions options;
  // The pager's Ctrl-C (here sent by the shell that runs it) must not end
  // the program.
  options.pager = "kill -INT $PPID; cat > '" + paged + "'";
  Terminal t("a\n", options);
  // The literal is split because a hex escape takes every hex digit that follows: "\xA31" would be
  // read as one escape.
  EXPECT_EQ(t.ui.ShowLicenseDialog(kCaption, {"Pay \xA3" "1"}), 1);
  std::ifstream file(paged);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_THAT(text, HasSubstr("Pay \xC2\xA3" "1\n"));
  // A licence the pager has shown must not be printed a second time.
  EXPECT_THAT(t.out.str(), Not(HasSubstr("Pay")));
  EXPECT_TRUE(SigintIsDefault());

  // The first Terminal holds its own copy of the options, so changing them here affects the second
  // one alone. The redirection hides the shell's complaint about the unknown command.
  options.pager = "no-such-pager-here 2>/dev/null";
  Terminal missing("d\n", options);
  EXPECT_EQ(missing.ui.ShowLicenseDialog(kCaption, {"Pay up"}), 2);
  EXPECT_THAT(missing.out.str(), HasSubstr("Pay up\n"));
}

// The first line has 36 columns, and a space plus the four characters of the price would make 41,
// one too many for 40. Comparing the whole file also fixes the place of the key hint, between the
// heading and the text.
TEST(TerminalFrontEnd, ThePagedLicenceFitsTheTerminalAndSaysHowToGoOn) {
  const std::string paged = ::testing::TempDir() + "terminal_pager_narrow.txt";
  std::remove(paged.c_str());
  TerminalOptions options;
  options.pager = "cat > '" + paged + "'";
  options.columns = [] { return 40; };
  Terminal t("a\n", options);
  EXPECT_EQ(t.ui.ShowLicenseDialog(kCaption, {"The licence fee for one developer is \xA3" "149 for the "
                                    "edition without source code.",
                                    "", "End"}),
            1);
  std::ifstream file(paged);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "== Tavra Development License ==\n"
            "Space: next page, q: leave the licence\n\n"
            "The licence fee for one developer is\n"
            "\xC2\xA3" "149 for the edition without source\n"
            "code.\n\nEnd\n");
}

// The pump after the name draws 0%. 5 is in the same tenth and adds nothing, 50 draws 15 of the 30
// cells, 55 is skipped and 100 fills the bar. The second module's 100% is never pumped, so its
// line comes from ShowFinalPanel, and progress set after that writes nothing. For the shortcuts
// label, bold announces the step and italic reports it done.
TEST(TerminalFrontEnd, WindowIsWrittenAsLinesWhenTheOutputIsNoTerminal) {
  Terminal t("");
  Program program(t.ui, [&t](InstallWindow& w) {
    t.ui.ProcessMessages();  // no bars before the first module's name
    w.SetModuleName("D5 files");
    w.SetOverallMax(2);
    t.ui.ProcessMessages();
    for (int p : {5, 50, 55, 100}) {  // drawn at pumps, once per tenth
      w.SetModuleProgress(p);
      t.ui.ProcessMessages();
    }
    w.SetOverallPosition(1);
    w.SetModuleProgress(0);
    w.SetModuleName("Help");
    t.ui.ProcessMessages();
    w.SetModuleProgress(100);
    w.SetOverallPosition(2);
    w.ShowFinalPanel();  // shows the last figures before the panel goes
    w.SetModuleProgress(0);
    t.ui.ProcessMessages();
    w.SetLabelStyle(FinalLabel::kCreateShortcuts, FontStyle::kBold);
    w.SetLabelStyle(FinalLabel::kCreateShortcuts, FontStyle::kItalic);
    w.SetLabelStyle(FinalLabel::kSetupComplete, FontStyle::kBold);
    w.Close();
  });
  program.Run();
  EXPECT_EQ(t.out.str(),
            "\n== Installing Suite ==\n"
            "Module: D5 files\n"
            "  [------------------------------] 0%      overall 0/2\n"
            "  [###############---------------] 50%     overall 0/2\n"
            "  [##############################] 100%    overall 0/2\n"
            "Module: Help\n"
            "  [------------------------------] 0%      overall 1/2\n"
            "  [##############################] 100%    overall 2/2\n"
            "Creating Shortcuts...\n"
            "Creating Shortcuts: done\n"
            "Setup Complete\n");
}

// The carriage return goes back to the start of the line and the escape sequence erases what a
// longer earlier drawing left behind. 40% fills 12 of 30 cells. The next module name has to end
// the open line first, or it would be written onto the bar.
TEST(TerminalFrontEnd, OnATerminalTheBarIsRedrawnInPlace) {
  TerminalOptions options;
  options.redraw_in_place = true;
  Terminal t("", options);
  Program program(t.ui, [&t](InstallWindow& w) {
    w.SetModuleName("Data");
    w.SetModuleProgress(40);
    t.ui.ProcessMessages();
    w.SetModuleName("Help");
    w.Close();
  });
  program.Run();
  EXPECT_THAT(t.out.str(), HasSubstr("Module: Data\n\r  [############------------------] 40%"
                                     "     overall 0/5\x1b[K\nModule: Help\n"));
}

// Every drawing of the status line redrawn in place.
std::vector<std::string> Redraws(const std::string& out) {
  // Collects the text between a carriage return and the erase sequence after it, so the sizes
  // compared later count visible columns.
  std::vector<std::string> lines;
  for (size_t at = out.find('\r'); at != std::string::npos; at = out.find('\r', at + 1)) {
    const size_t end = out.find("\x1b[K", at);
    lines.push_back(out.substr(at + 1, end - at - 1));
  }
  return lines;
}

// The 24 drawings are one after the first name, 21 for the steps from 0 to 100, and one for each
// of the two resizes. At 40 columns the bar shrinks to 15 cells and the line takes 39, at 60 it
// has its full 30 cells, and at 20 the bar is left out and the figures remain.
TEST(TerminalFrontEnd, TheBarFitsANarrowTerminalAndFollowsItsResizing) {
  int columns = 40;
  TerminalOptions options;
  options.redraw_in_place = true;
  options.columns = [&columns] { return columns; };
  Terminal t("", options);
  Program program(t.ui, [&](InstallWindow& w) {
    w.SetModuleName("Global Data");  // as the program starts: the first name, then again
    t.ui.ProcessMessages();
    w.SetModuleName("Global Data");
    for (int p = 0; p <= 100; p += 5) {
      w.SetModuleProgress(p);
      t.ui.ProcessMessages();
    }
    columns = 60;  // resized with nothing else changed: drawn again
    t.ui.ProcessMessages();
    columns = 20;
    t.ui.ProcessMessages();
    t.ui.ProcessMessages();  // no change, no drawing
    w.Close();
  });
  program.Run();
  const std::string out = t.out.str();
  const std::vector<std::string> lines = Redraws(out);
  ASSERT_EQ(lines.size(), 24u);
  for (size_t i = 0; i < 22; ++i) EXPECT_LT(lines[i].size(), 40u) << lines[i];
  EXPECT_EQ(lines[21], "  [###############] 100%    overall 0/5");
  EXPECT_EQ(lines[22], "  [##############################] 100%    overall 0/5");
  EXPECT_EQ(lines[23], "100% overall 0/5");
  // One line for the whole module: the bar never starts a new one.
  const size_t bars = out.find("Module: Global Data\n") + 20;
  // The first line end after the heading is also the last character written. This shows too that
  // repeating the same name printed no second heading.
  EXPECT_EQ(out.find('\n', bars), out.size() - 1);
}

// The caption is broken like the text. "== Installing Tavra Component" takes 29 of the 30 columns,
// so "Suite ==" moves down.
TEST(TerminalFrontEnd, TextsBreakBetweenWordsOnANarrowTerminal) {
  TerminalOptions options;
  options.columns = [] { return 30; };
  Terminal t("n\n", options);
  t.ui.MessageBox(Owner::kApplication,
                  "Tavra Component Suite v1.3 (Delphi 5) has been successfully installed",
                  "Installing Tavra Component Suite", kMbYesNo);
  EXPECT_EQ(t.out.str(),
            "\n== Installing Tavra Component\nSuite ==\n"
            "Tavra Component Suite v1.3\n(Delphi 5) has been\nsuccessfully installed\n[y/n] ");
}

// The callback returns without calling Close, so the loop asks for Enter and takes exactly one
// line, leaving "next" unread.
TEST(TerminalFrontEnd, AWindowLeftOpenWaitsForEnter) {
  Terminal t("\nnext\n");
  Program program(t.ui, [](InstallWindow&) {});
  program.Run();
  EXPECT_THAT(t.out.str(), HasSubstr("stays open. Press Enter"));
  std::string rest;
  std::getline(t.in, rest);
  EXPECT_EQ(rest, "next");
}

// The handler just notes the signal, and the pump turns it into a click. The counts 0, 1, 1, 1, 2
// show that a press made while Cancel is disabled is dropped for good, even if the button is
// enabled before the next pump.
TEST(TerminalFrontEnd, CtrlCIsACancelClickAtTheNextPumpWhileCancelIsEnabled) {
  TerminalOptions options;
  options.catch_interrupt = true;
  Terminal t("", options);
  std::vector<int> seen;
  // The callback needs the program, which does not exist until the constructor returns, so it goes
  // through a pointer that is set before Run().
  Program* program_ptr = nullptr;
  Program program(t.ui, [&](InstallWindow& w) {
    raise(SIGINT);
    seen.push_back(program_ptr->cancels);  // not before the pump
    t.ui.ProcessMessages();
    seen.push_back(program_ptr->cancels);
    raise(SIGINT);  // Cancel is disabled now: lost
    t.ui.ProcessMessages();
    seen.push_back(program_ptr->cancels);
    raise(SIGINT);  // pressed while disabled, then the button comes back
    w.SetCancelEnabled(true);
    t.ui.ProcessMessages();
    seen.push_back(program_ptr->cancels);
    raise(SIGINT);
    t.ui.ProcessMessages();
    seen.push_back(program_ptr->cancels);
    w.Close();
  });
  program_ptr = &program;
  // Creating the window does not catch the signal yet; running the loop does.
  ASSERT_TRUE(SigintIsDefault());
  program.Run();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 1, 2}));
  EXPECT_TRUE(SigintIsDefault());  // outside the window Ctrl-C ends the program again
  EXPECT_THAT(t.out.str(), HasSubstr("Cancel requested."));
}

}  // namespace
}  // namespace frontend::terminal
