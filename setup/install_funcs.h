#ifndef SETUP_INSTALL_FUNCS_H_
#define SETUP_INSTALL_FUNCS_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend.h"
#include "platform/platform.h"
#include "platform/stop_signal.h"
#include "setup/install_record.h"
#include "setup/run_report.h"

namespace setup {

// The run routines, the folder macros and the path routines.

// The install root when the setup script names none ([General] Root), as
// InitSetup stores it for "[INSTALL]".
extern const char kDefaultInstallRoot[];

// Appends one backslash unless the text already ends with one ("" -> "\").
std::string AddBackslash(const std::string& text);

// The text without its first and last character; "" when shorter than two.
std::string StripBrackets(const std::string& text);

// Creates the folder and every missing parent, with the class library's
// rules (platform::ForceDirectories): raises "Unable to create directory" for
// an empty path, otherwise returns whether the folder exists at the end.
bool ForceFolder(platform::FileSystem& files, const std::string& path);

// The system and Windows folders, with a trailing backslash.
std::string GetSystemFolder(platform::FileSystem& files);
std::string GetWindowsFolder(platform::FileSystem& files);

// The run's work folder under the temporary folder, no trailing backslash.
std::string GetWorkFolder(platform::FileSystem& files);

// Writes the payload resource of that name and type (letter case aside) to a
// new file at `path`. Raises when there is no such resource (before any file
// is made) or the file cannot be written.
void SaveResourceToFile(platform::Platform& platform, const std::string& name,
                        const std::string& type, const std::string& path);

// One of the setup file's own resources ("Setup", "License"; type "GLOBAL")
// as bytes, read without a file. Raises when there is no such resource,
// saying that the setup file is damaged.
std::string ResourceBytes(platform::Resources& resources, const std::string& name);
// The payload resource `name` as a read-only file, each read going to the
// resource: for a reader that needs part of it. Raises like ResourceBytes.
std::unique_ptr<platform::File> OpenResource(platform::Platform& platform, const std::string& name);

// [General] Title of the setup script the payload carries; empty when the
// script cannot be read. Never raises.
std::string CarriedProductTitle(platform::Resources& resources);

// The string value named by the token without its brackets: "" when the key
// has no such value, `default_value` when the value is not a string or
// cannot be read. Never raises.
std::string ReadRegString(platform::RegistryKey& key, const std::string& token,
                          const std::string& default_value);

// The ten folder macros and their values, in the order in which ExpandMacros
// replaces them.
class FolderMacros {
 public:
  static constexpr const char* kWindows = "[WINDOWS]";
  static constexpr const char* kSystem = "[SYSTEM]";
  static constexpr const char* kInstall = "[INSTALL]";
  static constexpr const char* kAppData = "[APPDATA]";
  static constexpr const char* kDesktop = "[DESKTOP]";
  static constexpr const char* kPersonal = "[PERSONAL]";
  static constexpr const char* kPrograms = "[PROGRAMS]";
  static constexpr const char* kStartMenu = "[START MENU]";
  static constexpr const char* kStartup = "[STARTUP]";
  static constexpr const char* kProgramFiles = "[PROGRAMFILES]";

  FolderMacros();

  // `token` must be one of the ten.
  void Set(const std::string& token, const std::string& value);
  const std::string& Value(const std::string& token) const;

  // Ten passes of ReplaceAll, one per macro in the fixed order, each over the
  // result of the one before: text inserted by a pass is searched only by
  // the passes after it.
  std::string ExpandMacros(const std::string& text) const;

 private:
  std::vector<std::pair<std::string, std::string>> table_;
};

// Probes the folder-macro values once: the Windows and system folders and the
// shell folders of the registry. Values that cannot be had stay empty;
// "[INSTALL]" is left to InitSetup.
FolderMacros LoadFolderMacros(platform::Platform& platform);

// One setup run's state: the open setup script, the caption, the folder
// macros, and the services they go through. Lives from start-up to exit.
class SetupRun {
 public:
  SetupRun(platform::Platform& platform, frontend::FrontEnd& front_end);

  platform::Platform& platform;
  frontend::FrontEnd& front_end;
  // The setup script in the work folder; null before InitSetup opens it and
  // after CleanupSetup.
  std::unique_ptr<platform::Profile> SetupIni;
  std::string SetupCaption;
  FolderMacros macros;

  // Set by a run with options: no questions (a module error ends the run),
  // what happens told to `report`, and a stop requested from outside honoured
  // between entries.
  bool unattended = false;
  RunReport report;
  platform::StopSignal* stop = nullptr;
  // The installation's record, kept by the platform the run goes through;
  // null when nothing records (a test's run).
  InstallRecord* record = nullptr;
  // Starts the record in the product's installation data folder, before the
  // first step of the installation. Raises when it cannot be made.
  void OpenRecord();
  // Raises RunStopped when a stop has been requested.
  void CheckStop() const;

  // Makes the work folder (armed to go again at a signal that ends the
  // process), writes the setup script and the licence text into it, opens
  // the script, takes the install root and the caption from it, and asks
  // whether to install. True for Yes, false for any other answer. Raises
  // when something fails, with a text for the user: a damaged setup file
  // says so, and a work folder that is a link or not the user's own is
  // refused before anything is written into it.
  bool InitSetup();
  // Closes the script and removes the work folder's files and the folder,
  // and disarms the removal at a signal. A work folder that is a link or not
  // the user's own is left alone. Silent; false when an error was raised on
  // the way.
  bool CleanupSetup();

  std::string ExpandMacros(const std::string& text) const { return macros.ExpandMacros(text); }
  // Creates every folder of the script's [Paths]. Always true: a folder that
  // cannot be created shows later, where something is written into it.
  bool CreatePaths();
  // [General] Title, empty when absent.
  std::string ProductTitle() const;
  // [General] Root, expanded: where the modules go (the work folder when the
  // script names none).
  std::string InstallRoot() const;
  // A file in the work folder.
  std::string WorkFile(const std::string& name) const;
};

// Raised at the next point between entries after a stop request; not an
// std::exception, so that no handler of the run takes it for a failure.
struct RunStopped {};

// The platform's default handler for an error that escaped: the text with a
// full stop appended when it does not end with one, captioned with the
// application title, error icon and OK.
void ShowException(frontend::FrontEnd& front_end, const std::string& message);

}  // namespace setup

#endif  // SETUP_INSTALL_FUNCS_H_
