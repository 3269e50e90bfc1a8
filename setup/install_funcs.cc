/*
 * Carries a setup run from its first question to its clean-up, on top of helpers for paths,
 * embedded resources, registry strings and folder macros. InitSetup unpacks the script resource
 * into a work folder and opens it as SetupIni, which the title, install root and path methods then
 * read, so it has to run before them. Folder names in the script hold macro tokens that are
 * replaced from a table filled from the system, the registry and the script. CleanupSetup closes
 * the script and empties the work folder.
 */
#include "setup/install_funcs.h"

#include "platform/exception.h"
#include "platform/memory_file.h"
#include "platform/resource_file.h"
#include "platform/folders.h"
#include "platform/ini_profile.h"
#include "setup/exit_codes.h"
#include "setup/strings.h"

namespace setup {

namespace {

const char kWorkFolderName[] = "_TavraSetup.dir";
const char kPayloadType[] = "GLOBAL";
const char kUserShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
const char kMachineVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\";

}  // namespace

const char kDefaultInstallRoot[] = "c:\\program files\\tavra\\";

// Empty text becomes a lone backslash, and text that already ends in one comes back unchanged, so
// applying this twice does no harm.
std::string AddBackslash(const std::string& text) {
  if (!text.empty() && text.back() == '\\') return text;
  return text + '\\';
}

// Drops the first and last character without looking at them: "[ProgramFilesDir]" gives
// "ProgramFilesDir". Text shorter than two characters gives an empty string.
std::string StripBrackets(const std::string& text) {
  if (text.size() < 2) return std::string();
  return text.substr(1, text.size() - 2);
}

bool ForceFolder(platform::FileSystem& files, const std::string& path) {
  return platform::ForceDirectories(files, path);
}

std::string GetSystemFolder(platform::FileSystem& files) {
  return AddBackslash(files.SystemFolder());
}

std::string GetWindowsFolder(platform::FileSystem& files) {
  return AddBackslash(files.WindowsFolder());
}

// Returned without a trailing backslash; callers that append a name or a mask add it first.
std::string GetWorkFolder(platform::FileSystem& files) {
  return AddBackslash(files.TempPath()) + kWorkFolderName;
}

namespace {

// Never returns null, so callers dereference the result directly.
std::unique_ptr<platform::Resource> FindResource(platform::Resources& resources,
                                                 const std::string& name, const std::string& type) {
  std::unique_ptr<platform::Resource> resource = resources.Find(name, type);
  if (!resource) throw platform::Exception("Resource " + name + " not found.");
  return resource;
}

void WriteResource(platform::Platform& platform, platform::Resource& resource,
                   const std::string& path) {
  std::unique_ptr<platform::File> file = platform.files.CreateFile(path);
  resource.WriteTo(*file);
}

// A resource that every setup file carries: when it is missing or cannot be
// read, the setup file itself is damaged, and the user is told so in words
// that say what to do about it.
std::unique_ptr<platform::Resource> FindOwnResource(platform::Resources& resources,
                                                    const std::string& name) {
  try {
    return FindResource(resources, name, kPayloadType);
  } catch (const std::exception& error) {
    throw platform::Exception(std::string(error.what()) +
                              "\r\rThis setup file is damaged or incomplete. Please get the setup "
                              "file again.");
  }
}

void SaveOwnResource(platform::Platform& platform, const std::string& name, const std::string& path) {
  // The resource is found before WriteResource creates the file, so a missing one leaves no empty
  // file behind. The temporary owner lives until the end of the statement, which keeps the
  // reference valid during the write.
  WriteResource(platform, *FindOwnResource(platform.resources, name), path);
}

}  // namespace

void SaveResourceToFile(platform::Platform& platform, const std::string& name,
                        const std::string& type, const std::string& path) {
  WriteResource(platform, *FindResource(platform.resources, name, type), path);
}

std::string ResourceBytes(platform::Resources& resources, const std::string& name) {
  platform::MemoryFile file;
  FindOwnResource(resources, name)->WriteTo(file);
  return file.bytes();
}

std::unique_ptr<platform::File> OpenResource(platform::Platform& platform, const std::string& name) {
  // The ResourceFile takes over ownership of the resource. A missing one raises the plain "not
  // found" message, without the advice that FindOwnResource adds.
  return std::make_unique<platform::ResourceFile>(FindResource(platform.resources, name, kPayloadType));
}

// Reads the script from the resource in memory, so it works before InitSetup has made the work
// folder. Any standard exception turns into an empty title.
std::string CarriedProductTitle(platform::Resources& resources) {
  try {
    return platform::IniProfile(ResourceBytes(resources, "Setup"))
        .ReadString(LoadText(TextId::kGeneral), LoadText(TextId::kTitle), "");
  } catch (const std::exception&) {
    return std::string();
  }
}

// A missing value gives an empty string, not `default_value`. The default is returned when
// something throws, which includes the type check below, whose exception does not leave this
// function.
std::string ReadRegString(platform::RegistryKey& key, const std::string& token,
                          const std::string& default_value) {
  try {
    platform::RegValue value;
    if (!key.QueryValue(StripBrackets(token), &value)) return std::string();
    if (value.type != platform::kRegSz && value.type != platform::kRegExpandSz) {
      throw platform::Exception("Invalid data type for '" + StripBrackets(token) + "'");
    }
    // Stored strings may carry their terminating zero. Without one, find gives npos and substr
    // keeps the whole data.
    return value.data.substr(0, value.data.find('\0'));
  } catch (const std::exception&) {
    return default_value;
  }
}

// Enters each known token with an empty value, so one that is never set expands to nothing, and
// Set can tell an unknown token from an unset one.
FolderMacros::FolderMacros() {
  for (const char* token : {kWindows, kSystem, kInstall, kAppData, kDesktop, kPersonal, kPrograms,
                            kStartMenu, kStartup, kProgramFiles}) {
    table_.emplace_back(token, std::string());
  }
}

void FolderMacros::Set(const std::string& token, const std::string& value) {
  for (auto& entry : table_) {
    if (entry.first == token) {
      entry.second = value;
      return;
    }
  }
  throw platform::Exception("Unknown folder macro " + token);
}

const std::string& FolderMacros::Value(const std::string& token) const {
  for (const auto& entry : table_) {
    if (entry.first == token) return entry.second;
  }
  throw platform::Exception("Unknown folder macro " + token);
}

std::string FolderMacros::ExpandMacros(const std::string& text) const {
  std::string result = text;
  // Each replacement works on the result of the one before, so table order matters: a value may
  // contain tokens that stand later in the table. An install root that uses the kProgramFiles
  // token is resolved because that entry comes last.
  for (const auto& entry : table_) result = ReplaceAll(result, entry.first, entry.second);
  return result;
}

// Leaves kInstall empty, since its value comes from the script in InitSetup. When a registry key
// cannot be opened, the macros read from it stay empty too.
FolderMacros LoadFolderMacros(platform::Platform& platform) {
  FolderMacros macros;
  macros.Set(FolderMacros::kSystem, GetSystemFolder(platform.files));
  macros.Set(FolderMacros::kWindows, GetWindowsFolder(platform.files));

  if (auto key = platform.registry.OpenKey(platform::RootKey::kCurrentUser, kUserShellFolders,
                                           platform::RegAccess::kAll)) {
    for (const char* token : {FolderMacros::kAppData, FolderMacros::kDesktop,
                              FolderMacros::kPersonal, FolderMacros::kPrograms,
                              FolderMacros::kStartMenu, FolderMacros::kStartup}) {
      // The token without its brackets is the name of the registry value.
      macros.Set(token, ReadRegString(*key, token, ""));
    }
  }
  if (auto key = platform.registry.OpenKey(platform::RootKey::kLocalMachine, kMachineVersionKey,
                                           platform::RegAccess::kAll)) {
    macros.Set(FolderMacros::kProgramFiles, ReadRegString(*key, "[ProgramFilesDir]", ""));
  }
  return macros;
}

SetupRun::SetupRun(platform::Platform& platform, frontend::FrontEnd& front_end)
    : platform(platform), front_end(front_end) {}

std::string SetupRun::WorkFile(const std::string& name) const {
  return AddBackslash(GetWorkFolder(platform.files)) + name;
}

std::string SetupRun::ProductTitle() const {
  return SetupIni->ReadString(LoadText(TextId::kGeneral), LoadText(TextId::kTitle), "");
}

// Without a Root entry this falls back to the work folder, while the install macro set in
// InitSetup falls back to kDefaultInstallRoot.
std::string SetupRun::InstallRoot() const {
  return ExpandMacros(SetupIni->ReadString(LoadText(TextId::kGeneral), "Root",
                                           AddBackslash(GetWorkFolder(platform.files))));
}

bool SetupRun::InitSetup() {
  platform::FileSystem& files = platform.files;
  const std::string work = GetWorkFolder(files);
  // Armed before the folder is made, so that no moment leaves it behind.
  platform.process.CleanUpOnSignal(work, kExitCancelled);
  ForceFolder(files, AddBackslash(work));
  // ForceFolder's result is not used; whether the folder exists now decides, so one left by an
  // earlier run is accepted here.
  if (!files.FolderExists(work)) throw platform::Exception("Cannot create the folder \"" + work + "\".");
  // Our files go only into a folder that nobody else can have prepared: a
  // link in its place would send them (and the clean-up) elsewhere.
  if (!files.IsPrivateFolder(work)) {
    throw platform::Exception("Setup cannot use its work folder \"" + work +
                              "\": it is a link, or not a folder of your own. Remove it and "
                              "start Setup again.");
  }
  const std::string script = WorkFile("setup.inf");
  // The script must be on disk before the profile is opened from it, and everything below reads
  // SetupIni.
  SaveOwnResource(platform, "Setup", script);
  SetupIni = platform.profiles.Open(script);
  const std::string general = LoadText(TextId::kGeneral);
  // Stored as written in the script; tokens inside it are resolved when ExpandMacros runs.
  macros.Set(FolderMacros::kInstall, SetupIni->ReadString(general, "Root", kDefaultInstallRoot));
  // The same text serves as the key's name and as the caption when the key is missing.
  SetupCaption = SetupIni->ReadString(general, LoadText(TextId::kSetup), LoadText(TextId::kSetup));
  const std::string title = ProductTitle();
  const int answer = front_end.MessageBox(
      frontend::Owner::kApplication, FormatText(LoadText(TextId::kConfirmInstall), {title}),
      SetupCaption, frontend::kMbIconInformation | frontend::kMbYesNo);
  // Written whatever the answer; the clean-up removes it again.
  SaveOwnResource(platform, "License", WorkFile("License.txt"));
  return answer == frontend::kIdYes;
}

// Returns false only when a standard exception was caught. A work folder that is not private is
// skipped and still gives true.
bool SetupRun::CleanupSetup() {
  bool result = true;
  try {
    // Lets go of the profile before its file, setup.inf, is deleted below. ProductTitle,
    // InstallRoot and CreatePaths cannot be used after this.
    SetupIni.reset();
    platform::FileSystem& files = platform.files;
    const std::string folder = GetWorkFolder(files);
    // What is not our own folder was never written by us: a listing through
    // a link in its place would delete another folder's files.
    if (files.IsPrivateFolder(folder)) {
      platform::FindData found;
      // Mask 63 lists every kind of entry; sub-folders fail to delete as
      // files and stay.
      if (auto listing =
              files.FindFirst(AddBackslash(folder) + "*.*", platform::kAttrAnyFile, &found)) {
        do {
          if (found.name != "." && found.name != "..") files.DeleteFile(WorkFile(found.name));
        } while (listing->Next(&found));
      }
      // Windows does not remove a folder that is a process's current one, so step out in case this
      // is it.
      files.SetCurrentFolder("..");
      files.RemoveFolder(folder);
    }
    // Comes last, so a signal during the deletion still finds the clean-up armed. An exception
    // above skips this line.
    platform.process.CleanUpOnSignal("", 0);
  } catch (const std::exception&) {
    result = false;
  }
  return result;
}

bool SetupRun::CreatePaths() {
  for (const std::string& key : SetupIni->ReadSection("Paths")) {
    // The key is only a label; its value is the folder, and its macros must be set by now.
    ForceFolder(platform.files, AddBackslash(ExpandMacros(SetupIni->ReadString("Paths", key, ""))));
  }
  return true;
}

void ShowException(frontend::FrontEnd& front_end, const std::string& message) {
  std::string text = message;
  // "Disk full" becomes "Disk full.", and an empty message becomes a single full stop.
  if (text.empty() || text.back() != '.') text += '.';
  front_end.MessageBox(frontend::Owner::kApplication, text, front_end.ApplicationTitle(),
                       frontend::kMbIconHand | frontend::kMbOk);
}

void SetupRun::OpenRecord() {
  // Without a record, or with one already open, nothing happens, so a repeated call does not enter
  // the same files twice.
  if (!record || record->IsOpen()) return;
  record->Open(InstallationDataFolder(platform.files, ProductTitle()));
  // The work folder was made before the record: a run killed from here on
  // leaves it, and the uninstall takes it away with the rest.
  record->FolderToMake(GetWorkFolder(platform.files));
  // InitSetup wrote these two before the record was open, so they are entered afterwards. The
  // names must match the ones used there.
  for (const char* name : {"setup.inf", "License.txt"}) record->FileMade(WorkFile(name));
}

void SetupRun::CheckStop() const {
  // Stops the run by unwinding to whoever catches RunStopped; with no `stop` set, the run goes on.
  if (stop && stop->Raised()) throw RunStopped{};
}

}  // namespace setup
