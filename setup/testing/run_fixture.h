#ifndef SETUP_TESTING_RUN_FIXTURE_H_
#define SETUP_TESTING_RUN_FIXTURE_H_

// Test fixture: one setup run over a temporary prefix, an in-memory registry
// and payload, a recording shell and process, and the scripted front end.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/zlb_writer.h"
#include "frontend/scripted/scripted_front_end.h"
#include "platform/exception.h"
#include "platform/file_profiles.h"
#include "platform/platform.h"
#include "platform/testing/file_contents.h"
#include "platform/testing/forwarding_file_system.h"
#include "platform/testing/memory_registry.h"
#include "platform/testing/memory_resources.h"
#include "platform/testing/recording_process.h"
#include "platform/testing/recording_shell.h"
#include "platform/testing/refusing_startup.h"
#include "platform/testing/temp_prefix.h"
#include "setup/path_routines.h"
#include "setup/setup_main.h"

namespace setup {
namespace testing {

// Sleeps and exits go to the front end's log too, so that one sequence shows
// the pacing among the calls of the window.
class LoggingProcess : public platform::testing::RecordingProcess {
 public:
  explicit LoggingProcess(frontend::scripted::ScriptedFrontEnd& ui) : ui_(ui) {}
  void Sleep(unsigned milliseconds) override {
    ui_.Record("Sleep(" + std::to_string(milliseconds) + ")");
    RecordingProcess::Sleep(milliseconds);
  }
  [[noreturn]] void Exit(int code) override {
    ui_.Record("Exit(" + std::to_string(code) + ")");
    RecordingProcess::Exit(code);
  }

 private:
  frontend::scripted::ScriptedFrontEnd& ui_;
};

// Remembers which files and folders were created and which files deleted.
// The disk fills up while the file named `full_disk_at` is written: its
// first write puts half of its bytes and fails.
class WatchedFiles : public platform::testing::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::unique_ptr<platform::File> Created(const std::string& path,
                                          std::unique_ptr<platform::File> file) override {
    created.push_back(path);
    if (path != full_disk_at) return file;
    return std::make_unique<FillingFile>(std::move(file));
  }
  platform::Status DeleteFile(const std::string& path) override {
    deleted.push_back(path);
    // As Windows keeps the file of a running program.
    if (path == running_program) return platform::Status::Failed("Access is denied.");
    platform::Status done = ForwardingFileSystem::DeleteFile(path);
    if (on_delete) on_delete(path, static_cast<bool>(done));
    return done;
  }
  void CreatingFolder(const std::string& path) override { folders_created.push_back(path); }
  std::vector<std::string> created, deleted, folders_created;
  // Told of every deletion and whether it was done.
  std::function<void(const std::string&, bool)> on_delete;
  std::string full_disk_at;
  std::string running_program;  // a file that cannot be deleted

 private:
  class FillingFile : public platform::testing::ForwardingFile {
   public:
    using ForwardingFile::ForwardingFile;
    void Write(const void* buffer, size_t n) override {
      ForwardingFile::Write(buffer, n / 2);
      throw platform::DiskFull("There is not enough space on the disk.");
    }
  };
};

// A file of a module archive: its folder ("\D5\" style) and content.
struct ModuleFile {
  std::string path, name, content;
};

constexpr char kUser[] = "me";
constexpr char kWork[] = "C:\\users\\me\\Temp\\_TavraSetup.dir";
constexpr char kPrograms[] = "C:\\users\\me\\Start Menu\\Programs";
constexpr char kDesktop[] = "C:\\users\\me\\Desktop";
constexpr char kProgramFiles[] = "C:\\Program Files";
constexpr char kRoot[] = "C:\\Program Files\\Tavra\\Suite";

// Joins lines with CR LF, as the shipped script is written.
inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

// A small script in the shipped form: three modules, one folder, two links.
inline std::string SmallScript() {
  return Lines({"[General]", "Title=Suite 1", "Root=[PROGRAMFILES]\\Tavra\\Suite",
                "Shortcut=[PROGRAMS]\\Tavra\\Suite\\", "[Comps]", "Global Data=default",
                "Components=d5", "Help File=help", "[Paths]", "Help=[INSTALL]\\Help\\",
                "[ShortCuts]", "Help=[INSTALL]\\Help\\suite.hlp",
                "License=[INSTALL]\\license.txt"});
}

inline std::string Archive(const std::vector<ModuleFile>& files) {
  return archive::BuildZlb(archive::ZlbLayout(), [&](archive::ZlbWriter& writer) {
    for (const ModuleFile& f : files) writer.AddBytes(f.name, f.path, f.content, {});
  });
}

class RunFixture : public ::testing::Test {
 protected:
  RunFixture() {
    using platform::RootKey;
    process.files = &files;
    const char shell_folders[] =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    registry.SetString(RootKey::kCurrentUser, shell_folders, "Programs", kPrograms);
    registry.SetString(RootKey::kCurrentUser, shell_folders, "Desktop", kDesktop);
    registry.SetString(RootKey::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                       "ProgramFilesDir", kProgramFiles);
    resources.Add("SETUP", "GLOBAL", SmallScript());
    resources.Add("LICENSE", "GLOBAL", "Licence line one\r\nline two\r\n");
    resources.Add("DEFAULT", "GLOBAL", Archive({{"", "license.txt", "Licence text"}}));
    resources.Add("D5", "GLOBAL",
                  Archive({{"\\D5\\", "a.pas", "unit a;"}, {"\\D5\\", "b.pas", "unit b;"},
                           {"\\D5\\", "c.dfm", "object C"}}));
    resources.Add("HELP", "GLOBAL", Archive({{"\\Help\\", "suite.hlp", "help"}}));
  }

  // The whole program; a process exit from inside gives its code.
  int Run() {
    try {
      return SetupMain(platform, ui);
    } catch (const platform::ProcessExit& exit) {
      return exit.code;
    }
  }
  // Answers for the message boxes, in order.
  void Answer(std::initializer_list<int> answers) {
    for (int answer : answers) ui.QueueMessageBoxAnswer(answer);
  }
  // Yes to the question, Accept for the licence, OK to the boxes after.
  void AnswerToInstall() {
    ui.QueueMessageBoxAnswer(frontend::kIdYes);
    ui.QueueLicenseResult(frontend::kIdOk);
  }

  bool FileThere(const std::string& path) { return files.FileExists(path); }
  bool FolderThere(const std::string& path) { return files.FolderExists(path); }
  std::string Read(const std::string& path) { return platform::testing::ReadWholeFile(files, path); }
  // The text of every message box, in order.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : ui.MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  platform::testing::TempPrefix prefix{kUser};
  WatchedFiles files{prefix.files()};
  platform::testing::MemoryRegistry registry;
  platform::testing::MemoryResources resources;
  platform::FileProfiles profiles{files};
  platform::testing::RecordingShell shell{files};
  frontend::scripted::ScriptedFrontEnd ui;
  LoggingProcess process{ui};
  platform::testing::RefusingStartup startup;
  platform::Platform platform{files, registry, resources, profiles, shell, process, startup};
};

}  // namespace testing
}  // namespace setup

#endif  // SETUP_TESTING_RUN_FIXTURE_H_
