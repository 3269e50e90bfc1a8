#ifndef SETUP_TESTING_IDE_FIXTURE_H_
#define SETUP_TESTING_IDE_FIXTURE_H_

// Test fixture: a fake IDE installation whose help files the setup edits.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/testing/file_contents.h"
#include "setup/path_routines.h"

namespace setup {
namespace testing {

using platform::testing::ReadWholeFile;
using platform::testing::WriteWholeFile;

// The five help configuration files of a fake IDE, named by their extension.
struct IdeHelpFiles {
  std::string toc, ohi, ohp, ohc, ohl;
};

// Small files of our own making in the help command syntax: the IDE's own
// help and a language reference, each line ended by CR LF.
inline IdeHelpFiles DefaultIdeHelpFiles(int version) {
  const std::string v = std::to_string(version);
  IdeHelpFiles f;
  f.toc = ":LINK ide" + v + ".hlp\r\n"
          "1 Using the IDE\r\n"
          "2 The editor=ide_editor\r\n"
          "1 Language reference\r\n";
  f.ohi = ":INCLUDE ide" + v + ".toc\r\n:INCLUDE lang" + v + ".toc\r\n";
  f.ohp = "ide" + v + ".toc\r\nlang" + v + ".toc\r\n";
  f.ohc = ":INDEX IDE=ide" + v + ".toc\r\n:INDEX Language=lang" + v + ".toc\r\n";
  f.ohl = ":LINK ide" + v + ".hlp\r\n:LINK lang" + v + ".hlp\r\n";
  return f;
}

// The IDE's key below the machine root, as the program names it.
inline std::string IdeKeyPath(int version) {
  return "Software\\Borland\\Delphi\\" + std::to_string(version) + ".0";
}

// The IDE's Help folder, and the path of one of its help files there
// ("Delphi<version>.<extension>", the extension being "toc", "ohi", ...).
inline std::string IdeHelpFolder(const std::string& root) { return AddBackslash(root) + "Help"; }
inline std::string IdeHelpPath(const std::string& root, int version,
                               const std::string& extension) {
  return IdeHelpFolder(root) + "\\Delphi" + std::to_string(version) + "." + extension;
}

// The names in `folder`, sorted, "." and ".." left out.
inline std::vector<std::string> FolderNames(platform::FileSystem& files,
                                            const std::string& folder) {
  std::vector<std::string> names;
  platform::FindData found;
  std::unique_ptr<platform::FindHandle> find =
      files.FindFirst(folder + "\\*.*", platform::kAttrAnyFile, &found);
  for (bool more = find != nullptr; more; more = find->Next(&found)) {
    if (found.name != "." && found.name != "..") names.push_back(found.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Writes the IDE's help files into "<root>\Help", creating the folders.
inline void WriteIdeHelpFiles(platform::FileSystem& files, const std::string& root, int version,
                              const IdeHelpFiles& content) {
  ForceFolder(files, IdeHelpFolder(root));
  WriteWholeFile(files, IdeHelpPath(root, version, "toc"), content.toc);
  WriteWholeFile(files, IdeHelpPath(root, version, "ohi"), content.ohi);
  WriteWholeFile(files, IdeHelpPath(root, version, "ohp"), content.ohp);
  WriteWholeFile(files, IdeHelpPath(root, version, "ohc"), content.ohc);
  WriteWholeFile(files, IdeHelpPath(root, version, "ohl"), content.ohl);
}

// Reads the IDE's five help files back.
inline IdeHelpFiles ReadIdeHelpFiles(platform::FileSystem& files, const std::string& root,
                                     int version) {
  IdeHelpFiles f;
  f.toc = ReadWholeFile(files, IdeHelpPath(root, version, "toc"));
  f.ohi = ReadWholeFile(files, IdeHelpPath(root, version, "ohi"));
  f.ohp = ReadWholeFile(files, IdeHelpPath(root, version, "ohp"));
  f.ohc = ReadWholeFile(files, IdeHelpPath(root, version, "ohc"));
  f.ohl = ReadWholeFile(files, IdeHelpPath(root, version, "ohl"));
  return f;
}

inline bool operator==(const IdeHelpFiles& a, const IdeHelpFiles& b) {
  return a.toc == b.toc && a.ohi == b.ohi && a.ohp == b.ohp && a.ohc == b.ohc && a.ohl == b.ohl;
}
inline void PrintTo(const IdeHelpFiles& f, std::ostream* os) {
  *os << "{toc: " << ::testing::PrintToString(f.toc) << ", ohi: " << ::testing::PrintToString(f.ohi)
      << ", ohp: " << ::testing::PrintToString(f.ohp) << ", ohc: " << ::testing::PrintToString(f.ohc)
      << ", ohl: " << ::testing::PrintToString(f.ohl) << "}";
}

// Installs a fake IDE of major version `version` (3, 4 or 5): the machine key
// with RootDir = `root`, and the default help files in "<root>\Help".
inline void InstallFakeIde(platform::Platform& platform, int version, const std::string& root) {
  std::unique_ptr<platform::RegistryKey> key;
  const platform::Status created =
      platform.registry.CreateKey(platform::RootKey::kLocalMachine, IdeKeyPath(version), &key);
  if (!created) throw platform::Exception(created.reason());
  key->SetStringValue("RootDir", root);
  WriteIdeHelpFiles(platform.files, root, version, DefaultIdeHelpFiles(version));
}

}  // namespace testing
}  // namespace setup

#endif  // SETUP_TESTING_IDE_FIXTURE_H_
