#include "frontend/terminal/terminal_front_end.h"

#include <signal.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "frontend/display_text.h"
#include "frontend/forms.h"
#include "frontend/terminal/status_line.h"
#include "frontend/terminal/word_wrap.h"
#include "platform/codepage.h"

namespace frontend::terminal {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

// Said on the licence's first page: a pager of its own gives no clue how
// to go on or how to get back to the question.
constexpr char kPagerHint[] = "Space: next page, q: leave the licence";

extern "C" void OnInterrupt(int) { g_interrupted = 1; }

// Makes SIGINT a Cancel request for as long as it lives, then puts back
// whatever handler was there before.
class InterruptScope {
 public:
  explicit InterruptScope(bool active) : active_(active) {
    if (!active_) return;
    g_interrupted = 0;
    // Restarting keeps a prompt's read going when Ctrl-C arrives during it.
    Install(SA_RESTART, &previous_);
  }
  ~InterruptScope() {
    if (active_) sigaction(SIGINT, &previous_, nullptr);
    g_interrupted = 0;
  }
  // From now on Ctrl-C breaks off a read in progress.
  void InterruptReads() {
    if (active_) Install(0, nullptr);
  }

 private:
  static void Install(int flags, struct sigaction* previous) {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(SIGINT, &action, previous);
  }

  bool active_;
  struct sigaction previous_ = {};
};

std::string ToLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

const char* IconWord(unsigned style) {
  switch (style & kMbIconMask) {
    case kMbIconHand: return "Error: ";
    case kMbIconWarning: return "Warning: ";
    default: return "";
  }
}

}  // namespace

// The installation window as lines of text. Nothing is written while it is
// hidden; once shown, each visible change becomes output.
class TerminalFrontEnd::Window : public InstallWindow {
 public:
  Window(TerminalFrontEnd& ui, InstallWindowEvents& events) : ui_(ui), events_(events) {}
  ~Window() override {
    if (ui_.window_ == this) ui_.window_ = nullptr;
  }

  void SetCaption(const std::string& caption) override {
    caption_ = caption;
    if (shown_) PrintCaption();
  }
  std::string Caption() const override { return caption_; }
  void SetModuleName(const std::string& name) override {
    if (!shown_ || final_panel_) {
      module_name_ = name;
      return;
    }
    // The same name again keeps the bar's line: it is redrawn in place.
    if (name != module_name_ || !module_name_printed_) {
      ui_.EndStatusLine();
      ui_.PrintLines(ui_.Fitted("Module: " + platform::AnsiToUtf8(name)));
    }
    module_name_ = name;
    module_name_printed_ = true;
    last_status_.clear();
  }
  // The bars are drawn when messages are pumped, as a window paints them,
  // so a run of changes between two pumps costs one line.
  void SetModuleProgress(int position) override {
    module_progress_ = std::clamp(position, 0, 100);
  }
  void SetOverallMax(int max) override { overall_max_ = std::max(max, 0); }
  void SetOverallPosition(int position) override { overall_position_ = std::max(position, 0); }
  void ShowFinalPanel() override {
    Paint();  // the module phase's last figures
    ui_.EndStatusLine();
    final_panel_ = true;
  }
  void SetCancelEnabled(bool enabled) override {
    // Ctrl-C pressed while Cancel was disabled is lost, as a click on a
    // disabled button is.
    if (enabled && !cancel_enabled_) g_interrupted = 0;
    cancel_enabled_ = enabled;
  }
  void SetLabelStyle(FinalLabel label, FontStyle style) override {
    if (!shown_ || style == FontStyle::kRegular) return;
    ui_.EndStatusLine();
    // Bold marks the phase at work, italic a phase done; the last label is
    // itself the news.
    const char* caption = forms::LabelCaption(label);
    if (label == FinalLabel::kSetupComplete) {
      ui_.out_ << caption << '\n';
    } else if (style == FontStyle::kBold) {
      ui_.out_ << caption << "...\n";
    } else {
      ui_.out_ << caption << ": done\n";
    }
  }
  // A label is a line only once its phase starts: a left-out one never is.
  void HideLabel(FinalLabel) override {}
  void PostStartInstall() override { start_posted_ = true; }
  void Close() override {
    ui_.EndStatusLine();
    closed_ = true;
  }

  void Show() {
    shown_ = true;
    PrintCaption();
    if (ui_.options_.catch_interrupt) ui_.out_ << "(Ctrl-C cancels the installation.)\n";
  }
  bool TakePostedStart() {
    const bool posted = start_posted_;
    start_posted_ = false;
    return posted;
  }
  bool closed() const { return closed_; }
  void MarkClosed() { closed_ = true; }
  bool AcceptsCancel() const { return shown_ && !closed_ && cancel_enabled_; }
  InstallWindowEvents& events() { return events_; }

  // The module bar and the overall count on one line, under the module's
  // name (the bars before it mean nothing yet). On a terminal it is redrawn
  // in place, at the terminal's current width; otherwise a new line is
  // written when the module bar crosses a tenth or the count changes, which
  // keeps logs short.
  void Paint() {
    if (!shown_ || final_panel_ || !module_name_printed_) return;
    const std::string line =
        StatusLine(module_progress_, overall_position_, overall_max_, ui_.Columns());
    const std::string key = ui_.options_.redraw_in_place
                                ? line
                                : std::to_string(module_progress_ / 10) + " " +
                                      std::to_string(overall_position_) + " " +
                                      std::to_string(overall_max_);
    if (key == last_status_) return;
    last_status_ = key;
    if (ui_.options_.redraw_in_place) {
      ui_.out_ << '\r' << line << "\x1b[K";
      ui_.status_line_open_ = true;
    } else {
      ui_.out_ << line << '\n';
    }
  }

 private:
  void PrintCaption() {
    ui_.EndStatusLine();
    ui_.out_ << '\n';
    ui_.PrintLines(ui_.Fitted("== " + platform::AnsiToUtf8(caption_) + " =="));
  }

  TerminalFrontEnd& ui_;
  InstallWindowEvents& events_;
  std::string caption_ = forms::kInstallCaption;
  std::string module_name_ = forms::kModuleNameLabel;
  bool module_name_printed_ = false;
  int module_progress_ = 0;
  int overall_max_ = forms::kOverallMax;
  int overall_position_ = 0;
  bool final_panel_ = false;
  bool cancel_enabled_ = true;
  bool start_posted_ = false;
  bool shown_ = false;
  bool closed_ = false;
  std::string last_status_;
};

TerminalFrontEnd::TerminalFrontEnd(std::istream& in, std::ostream& out, TerminalOptions options)
    : in_(in), out_(out), options_(std::move(options)) {}

TerminalFrontEnd::~TerminalFrontEnd() = default;

std::unique_ptr<TerminalFrontEnd> TerminalFrontEnd::ForStandardStreams() {
  TerminalOptions options;
  const bool in_tty = isatty(STDIN_FILENO) == 1;
  const bool out_tty = isatty(STDOUT_FILENO) == 1;
  options.redraw_in_place = out_tty;
  if (out_tty) {
    options.columns = [] {
      struct winsize size = {};
      return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? static_cast<int>(size.ws_col) : 0;
    };
  }
  // A pager reads its keys from the terminal; with answers piped in, it
  // would stop a scripted run, so it is used only when a person is there.
  if (in_tty && out_tty) {
    const char* pager = std::getenv("PAGER");
    options.pager = pager != nullptr && *pager != '\0' ? pager : "less";
  }
  options.catch_interrupt = true;
  options.echo_answers = !in_tty;
  return std::make_unique<TerminalFrontEnd>(std::cin, std::cout, options);
}

bool TerminalFrontEnd::ReadAnswer(std::string* answer) {
  out_.flush();
  if (!std::getline(in_, *answer)) {
    out_ << '\n';
    return false;
  }
  if (options_.echo_answers) out_ << *answer << '\n';
  *answer = ToLower(Trim(*answer));
  return true;
}

void TerminalFrontEnd::EndStatusLine() {
  if (!status_line_open_) return;
  out_ << '\n';
  status_line_open_ = false;
}

int TerminalFrontEnd::Columns() const { return options_.columns ? options_.columns() : 0; }

// The last column is left free: some terminals wrap on writing it.
std::string TerminalFrontEnd::Fitted(const std::string& utf8_text) const {
  return WrapWords(utf8_text, Columns() - 1);
}

void TerminalFrontEnd::PrintLines(const std::string& utf8_text) {
  out_ << utf8_text;
  if (!utf8_text.empty() && utf8_text.back() != '\n') out_ << '\n';
}

int TerminalFrontEnd::MessageBox(Owner, const std::string& text, const std::string& caption,
                                 unsigned style) {
  EndStatusLine();
  out_ << '\n';
  PrintLines(Fitted("== " + platform::AnsiToUtf8(caption) + " =="));
  PrintLines(Fitted(IconWord(style) + DisplayText(text)));
  const bool question = (style & kMbTypeMask) == kMbYesNo;
  std::string answer;
  if (!question) {
    out_ << "Press Enter to continue. ";
    ReadAnswer(&answer);
    return kIdOk;
  }
  for (;;) {
    out_ << "[y/n] ";
    if (!ReadAnswer(&answer)) return kIdFailed;
    if (answer == "y" || answer == "yes") return kIdYes;
    if (answer == "n" || answer == "no") return kIdNo;
    out_ << "Please answer y or n.\n";
  }
}

// Pipes the text through the pager. False when the pager could not be run,
// so the caller prints the text itself.
bool TerminalFrontEnd::Page(const std::string& utf8_text) {
  out_.flush();
  // A pager quit before the end closes the pipe; the rest of the write
  // must fail quietly rather than end the program.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  // Ctrl-C belongs to the pager while it runs (it has its own use for the
  // key); the pager itself starts with the default handling.
  InterruptScope pager_owns_interrupts(true);
  bool shown = false;
  if (FILE* pipe = popen(options_.pager.c_str(), "w")) {
    fwrite(utf8_text.data(), 1, utf8_text.size(), pipe);
    const int status = pclose(pipe);
    // The shell's 127 and 126: the command was not found or not runnable.
    shown = status != -1 && !(WIFEXITED(status) && WEXITSTATUS(status) >= 126);
  }
  sigaction(SIGPIPE, &previous, nullptr);
  return shown;
}

int TerminalFrontEnd::ShowLicenseDialog(const std::string& license_caption,
                                        const std::vector<std::string>& lines) {
  EndStatusLine();
  const std::string caption = "== " + platform::AnsiToUtf8(license_caption) + " ==\n";
  std::string text;
  for (const std::string& line : lines) text += platform::AnsiToUtf8(line) + "\n";
  if (options_.pager.empty() || !Page(Fitted(caption + kPagerHint + "\n\n" + text))) {
    out_ << '\n';
    PrintLines(Fitted(caption + "\n" + text));
  }
  out_ << '\n';
  std::string answer;
  for (;;) {
    out_ << "Accept or decline [a/d] ";
    if (!ReadAnswer(&answer)) return 2;
    if (answer == "a" || answer == "accept") return 1;
    if (answer == "d" || answer == "decline") return 2;
    out_ << "Please answer a or d.\n";
  }
}

std::unique_ptr<InstallWindow> TerminalFrontEnd::CreateInstallWindow(InstallWindowEvents& events) {
  auto window = std::make_unique<Window>(*this, events);
  window_ = window.get();
  return window;
}

void TerminalFrontEnd::RunMessageLoop(InstallWindow& main_window) {
  if (&main_window != window_) {
    throw std::logic_error("RunMessageLoop: not this front end's current window");
  }
  Window& window = *window_;
  InterruptScope interrupts(options_.catch_interrupt);
  window.Show();
  if (window.TakePostedStart()) window.events().OnStartInstall();
  if (!window.closed()) {
    // An error ended the run without closing the window: it stays until
    // the user closes it, here with Enter or Ctrl-C.
    EndStatusLine();
    out_ << "\nThe installation window stays open. Press Enter to close it. ";
    interrupts.InterruptReads();
    std::string ignored;
    ReadAnswer(&ignored);
    in_.clear();
    window.MarkClosed();
  }
  out_.flush();
}

void TerminalFrontEnd::ProcessMessages() {
  if (g_interrupted != 0) {
    g_interrupted = 0;
    if (window_ != nullptr && window_->AcceptsCancel()) {
      EndStatusLine();
      out_ << "Cancel requested.\n";
      window_->events().OnCancelClick();
    }
  }
  if (window_ != nullptr) window_->Paint();
  out_.flush();
}

}  // namespace frontend::terminal
