#ifndef FRONTEND_TERMINAL_TERMINAL_FRONT_END_H_
#define FRONTEND_TERMINAL_TERMINAL_FRONT_END_H_

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend.h"

namespace frontend::terminal {

struct TerminalOptions {
  // The output is a terminal: the module bar is redrawn in place on one
  // line. Otherwise every visible change is a line of its own.
  bool redraw_in_place = false;
  // Shell command the licence is piped through (a pager); empty prints it.
  std::string pager;
  // Ctrl-C presses Cancel while the installation window runs. Outside that
  // window SIGINT keeps its default meaning.
  bool catch_interrupt = false;
  // The answers do not come from a keyboard: write each one after its
  // prompt so the transcript reads as a dialogue.
  bool echo_answers = false;
  // The terminal's width in columns, asked again before each drawing so a
  // resized terminal gets lines that fit. Texts are broken between words
  // to that width and the module bar is narrowed to it. Unset, or 0, for
  // output that is no terminal: everything is written at its full length.
  std::function<int()> columns;
};

// The front end for a setup run without a display. Questions are prompts
// answered one line at a time, so `printf 'y\na\n' | setup` works; at the
// end of the input a question fails as a box that cannot be shown fails.
// Texts arrive as Windows-1252 and are written as UTF-8.
class TerminalFrontEnd : public FrontEnd {
 public:
  TerminalFrontEnd(std::istream& in, std::ostream& out, TerminalOptions options = {});
  ~TerminalFrontEnd() override;

  // Standard input and output, with the options their devices call for: a
  // pager ($PAGER, else less) only when both are terminals, the bar redrawn
  // in place and lines fitted to the width when the output is one, Ctrl-C
  // caught in the window.
  static std::unique_ptr<TerminalFrontEnd> ForStandardStreams();

  void SetApplicationTitle(const std::string& title) override { title_ = title; }
  std::string ApplicationTitle() const override { return title_; }
  // Yes/No boxes return kIdYes or kIdNo, or kIdFailed at the end of input.
  // An OK box waits for Enter and returns kIdOk, also at the end of input:
  // its message was shown and there is nothing to decide.
  int MessageBox(Owner owner, const std::string& text, const std::string& caption,
                 unsigned style) override;
  int ShowLicenseDialog(const std::string& caption, const std::vector<std::string>& lines) override;
  std::unique_ptr<InstallWindow> CreateInstallWindow(InstallWindowEvents& events) override;
  void RunMessageLoop(InstallWindow& main_window) override;
  // Delivers a pending Ctrl-C as a Cancel click, draws the progress that
  // changed since the last call, and flushes the output.
  void ProcessMessages() override;
  void SetCursor(int) override {}  // a terminal has no pointer to change

 private:
  class Window;

  // Reads one answer line; false at the end of input.
  bool ReadAnswer(std::string* answer);
  // Ends a status line that is being redrawn in place before other output.
  void EndStatusLine();
  // The terminal's width, 0 when unknown.
  int Columns() const;
  // A UTF-8 text broken between words to fit the terminal.
  std::string Fitted(const std::string& utf8_text) const;
  void PrintLines(const std::string& utf8_text);
  bool Page(const std::string& utf8_text);

  std::istream& in_;
  std::ostream& out_;
  TerminalOptions options_;
  std::string title_;
  Window* window_ = nullptr;  // owned by the program
  bool status_line_open_ = false;
};

}  // namespace frontend::terminal

#endif  // FRONTEND_TERMINAL_TERMINAL_FRONT_END_H_
