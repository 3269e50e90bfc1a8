#include "setup/setup_run.h"

#include "platform/exception.h"
#include "platform/folders.h"
#include "setup/exit_codes.h"
#include "setup/path_routines.h"
#include "setup/payload_resources.h"
#include "setup/strings.h"

namespace setup {

const char kDefaultInstallRoot[] = "c:\\program files\\tavra\\";

SetupRun::SetupRun(platform::Platform& platform, frontend::FrontEnd& front_end)
    : platform(platform), front_end(front_end) {}

std::string SetupRun::WorkFile(const std::string& name) const {
  return AddBackslash(GetWorkFolder(platform.files)) + name;
}

std::string SetupRun::ProductTitle() const {
  return SetupIni->ReadString(LoadText(TextId::kGeneral), LoadText(TextId::kTitle), "");
}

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
  if (!files.FolderExists(work)) throw platform::Exception("Cannot create the folder \"" + work + "\".");
  // Our files go only into a folder that nobody else can have prepared: a
  // link in its place would send them (and the clean-up) elsewhere.
  if (!files.IsPrivateFolder(work)) {
    throw platform::Exception("Setup cannot use its work folder \"" + work +
                              "\": it is a link, or not a folder of your own. Remove it and "
                              "start Setup again.");
  }
  const std::string script = WorkFile("setup.inf");
  SaveOwnResource(platform, "Setup", script);
  SetupIni = platform.profiles.Open(script);
  const std::string general = LoadText(TextId::kGeneral);
  macros.Set(FolderMacros::kInstall, SetupIni->ReadString(general, "Root", kDefaultInstallRoot));
  SetupCaption = SetupIni->ReadString(general, LoadText(TextId::kSetup), LoadText(TextId::kSetup));
  const std::string title = ProductTitle();
  const int answer = front_end.MessageBox(
      frontend::Owner::kApplication, FormatText(LoadText(TextId::kConfirmInstall), {title}),
      SetupCaption, frontend::kMbIconInformation | frontend::kMbYesNo);
  // Written whatever the answer; the clean-up removes it again.
  SaveOwnResource(platform, "License", WorkFile("License.txt"));
  return answer == frontend::kIdYes;
}

bool SetupRun::CleanupSetup() {
  bool result = true;
  try {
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
      files.SetCurrentFolder("..");
      files.RemoveFolder(folder);
    }
    platform.process.CleanUpOnSignal("", 0);
    // The run may end here without unwinding (a module's error): what the
    // record holds back goes to the disk now.
    if (record) record->Sync();
  } catch (const std::exception&) {
    result = false;
  }
  return result;
}

bool SetupRun::CreatePaths() {
  for (const std::string& key : SetupIni->ReadSection("Paths")) {
    ForceFolder(platform.files, AddBackslash(ExpandMacros(SetupIni->ReadString("Paths", key, ""))));
  }
  return true;
}

void ShowException(frontend::FrontEnd& front_end, const std::string& message) {
  std::string text = message;
  if (text.empty() || text.back() != '.') text += '.';
  front_end.MessageBox(frontend::Owner::kApplication, text, front_end.ApplicationTitle(),
                       frontend::kMbIconHand | frontend::kMbOk);
}

void SetupRun::OpenRecord() {
  if (!record || record->IsOpen()) return;
  record->Open(InstallationDataFolder(platform.files, ProductTitle()));
  // The work folder was made before the record: a run killed from here on
  // leaves it, and the uninstall takes it away with the rest.
  record->FolderToMake(GetWorkFolder(platform.files));
  for (const char* name : {"setup.inf", "License.txt"}) record->FileMade(WorkFile(name));
}

void SetupRun::CheckStop() const {
  if (stop && stop->Raised()) throw RunStopped{};
}

}  // namespace setup
