#include "frontend/qt_module/session_front_end.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "frontend/qt_module/module_front_end.h"
#include "frontend/terminal/terminal_front_end.h"
#include "platform/testing/memory_resources.h"
#include "platform/testing/temp_folder.h"

namespace frontend::qt_module {
namespace {

using Variables = std::map<std::string, std::string>;

// Sets the session's display variables for one test, the others unset.
class Session {
 public:
  explicit Session(const Variables& values) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
      if (const char* old = std::getenv(name)) saved_[name] = old;
      unsetenv(name);
    }
    for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
  }
  ~Session() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::map<std::string, std::string> saved_;
};

class SessionFrontEndTest : public ::testing::Test {
 protected:
  // The front end chosen with `module` as the carried module (none when
  // empty); the note, if any, in `note_`.
  std::unique_ptr<FrontEnd> Choose(const std::string& module) {
    platform::testing::MemoryResources resources;
    if (!module.empty()) resources.Add(kModuleResourceName, kModuleResourceType, module);
    notes_.str("");
    return SessionFrontEnd(resources, 0, nullptr, notes_);
  }

  std::string Note() const { return notes_.str(); }

  std::ostringstream notes_;
};

bool IsTerminal(const std::unique_ptr<FrontEnd>& ui) {
  return dynamic_cast<terminal::TerminalFrontEnd*>(ui.get()) != nullptr;
}

std::string Fallback(const std::string& reason) {
  return "setup: cannot show windows (" + reason + "); continuing in the terminal.\n";
}

TEST_F(SessionFrontEndTest, WithoutADisplayTheTerminalIsChosenSilently) {
  Session session(Variables{{"DISPLAY", ""}});
  EXPECT_TRUE(IsTerminal(Choose("not even a module")));
  EXPECT_EQ(Note(), "");
}

// Every way the module can fail to give windows ends in the terminal, with
// one line that says why.
TEST_F(SessionFrontEndTest, AModuleThatCannotBeUsedLeavesTheTerminalAndANote) {
  Session session(Variables{{"DISPLAY", ":4917"}});
  const std::string not_a_module = platform::testing::ReadHostFile(SESSION_TEST_OTHER_OBJECT);
  const struct {
    const char* what;
    std::string module;
    std::string reason;  // empty: the loader's own words
  } cases[] = {
      {"none carried", "", "this setup file carries no Qt front end"},
      {"no shared object", "MZ this is not ELF", ""},
      {"cut short", platform::testing::ReadHostFile(SESSION_TEST_MODULE).substr(0, 512), ""},
      {"no entry point", not_a_module, "the Qt front end module has no entry point"},
      {"another version", platform::testing::ReadHostFile(SESSION_TEST_MODULE),
       "the Qt front end module was built for another version of setup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(IsTerminal(Choose(c.module)));
    if (c.reason.empty()) {
      EXPECT_EQ(Note().rfind("setup: cannot show windows (", 0), 0u) << Note();
      EXPECT_EQ(Note().find('\n'), Note().size() - 1) << Note();
    } else {
      EXPECT_EQ(Note(), Fallback(c.reason));
    }
  }
}

#ifdef SESSION_TEST_QT_MODULE
// The real module refuses what would make Qt end the process: a display
// without a server, a platform it has no plug-in for.
TEST_F(SessionFrontEndTest, TheQtModuleRefusesADisplayItCannotOpen) {
  const std::string module = platform::testing::ReadHostFile(SESSION_TEST_QT_MODULE);
  const struct {
    Variables session;
    std::string reason;
  } cases[] = {
      {{{"DISPLAY", ":4917"}}, "cannot connect to the X display \":4917\""},
      {{{"WAYLAND_DISPLAY", "setup-test-none"}},
       "cannot connect to the Wayland display \"setup-test-none\""},
      {{{"DISPLAY", ":4917"}, {"QT_QPA_PLATFORM", "nosuch;xcb"}},
       "Qt has no working \"nosuch\" platform plug-in; cannot connect to the X display \":4917\""},
  };
  for (const auto& c : cases) {
    Session session(c.session);
    EXPECT_TRUE(IsTerminal(Choose(module)));
    EXPECT_EQ(Note(), Fallback(c.reason));
  }
}

struct Raised {
  std::string what;
};

// Through the real module, with Qt drawing off screen: the installation
// window runs the program's handler from its loop, and what the handler
// raises comes back to the program as it was raised.
TEST_F(SessionFrontEndTest, TheQtModuleRunsTheWindowAndCarriesErrorsBack) {
  Session session(Variables{{"QT_QPA_PLATFORM", "nosuch;offscreen"}, {"DISPLAY", ":4917"}});
  std::unique_ptr<FrontEnd> ui = Choose(platform::testing::ReadHostFile(SESSION_TEST_QT_MODULE));
  ASSERT_NE(dynamic_cast<ModuleFrontEnd*>(ui.get()), nullptr) << Note();
  EXPECT_EQ(Note(), "");
  // Qt is told its platform without a change to the environment.
  EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "nosuch;offscreen");

  struct Events : InstallWindowEvents {
    FrontEnd* ui;
    InstallWindow* window = nullptr;
    int starts = 0;
    void OnStartInstall() override {
      ++starts;
      window->SetModuleName("Help Files");
      window->SetModuleProgress(150);
      ui->ProcessMessages();
      if (starts == 1) throw Raised{"from the handler"};
      window->Close();
    }
    void OnCancelClick() override {}
  } events;
  events.ui = ui.get();
  for (int run = 1; run <= 2; ++run) {
    std::unique_ptr<InstallWindow> window = ui->CreateInstallWindow(events);
    events.window = window.get();
    window->SetCaption("Installing");
    EXPECT_EQ(window->Caption(), "Installing");
    window->PostStartInstall();
    std::string raised;
    try {
      ui->RunMessageLoop(*window);
    } catch (const Raised& e) {
      raised = e.what;
    }
    EXPECT_EQ(raised, run == 1 ? "from the handler" : "") << run;
  }
  EXPECT_EQ(events.starts, 2);
}
#endif

}  // namespace
}  // namespace frontend::qt_module
