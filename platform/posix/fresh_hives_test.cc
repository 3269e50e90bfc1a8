/*
 * Checks the hives of a new prefix from both sides: through PosixRegistry, as a program reads
 * them, and as the raw text in the files. The other tests cover hives that exist already and a
 * folder that does not. Each works in a temporary folder of its own.
 */
#include "platform/posix/fresh_hives.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/posix/hive_file.h"
#include "platform/posix/posix_registry.h"
#include "platform/testing/temp_folder.h"

namespace platform {
namespace posix {
namespace {

std::string Read(Registry& reg, RootKey root, const std::string& key, const std::string& name) {
  auto k = reg.OpenKey(root, key, RegAccess::kAll);
  RegValue v;
  if (!k || !k->QueryValue(name, &v) || v.type != kRegSz) return "<missing>";
  // Drops the closing zero byte that string data carries, so results compare with plain strings.
  return v.data.substr(0, v.data.size() - 1);
}

TEST(FreshHives, HoldWhatA32BitProgramReadsInANew64BitPrefix) {
  testing::TempFolder folder;
  EnsureHives(folder.path(), "ren\xc3\xa9");  // UTF-8 on the host
  PosixRegistry reg(folder.path());
  const char kShell[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  const std::string profile = "C:\\users\\ren\xe9";  // Windows-1252 in the program
  const std::string start = profile + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu";
  struct {
    const char* name;
    std::string value;
  } user[] = {
      {"APPDATA", profile + "\\AppData\\Roaming"},
      {"DESKTOP", profile + "\\Desktop"},
      {"PERSONAL", profile + "\\Documents"},
      {"PROGRAMS", start + "\\Programs"},
      {"START MENU", start},
      {"STARTUP", start + "\\Programs\\StartUp"},
  };
  for (const auto& u : user) EXPECT_EQ(Read(reg, RootKey::kCurrentUser, kShell, u.name), u.value);
  // The key is asked for by its plain path, yet the x86 folder is expected: the read must land in
  // the Wow6432Node key.
  EXPECT_EQ(Read(reg, RootKey::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                 "ProgramFilesDir"),
            "C:\\Program Files (x86)");

  std::string system = ReadHostFile(folder.path() + "/system.reg");
  // Searching backwards from position 0 can match only at the start, so this tests how the file
  // begins, including that the native key comes before the Wow6432Node one.
  EXPECT_EQ(system.rfind("WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n"
                         "\n#arch=win64\n\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] ",
                         0),
            0u)
      << system;
  EXPECT_NE(system.find("\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n"), std::string::npos);
  EXPECT_NE(system.find("[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion] "),
            std::string::npos);
  std::string users = ReadHostFile(folder.path() + "/user.reg");
  // The accented letter is stored as the escape \xe9, unpadded because a backslash and not a hex
  // digit follows it.
  EXPECT_NE(users.find("\"Personal\"=\"C:\\\\users\\\\ren\\xe9\\\\Documents\"\n"), std::string::npos)
      << users;
}

TEST(FreshHives, LeaveExistingHivesAlone) {
  testing::TempFolder folder;
  // This hive has no Shell Folders key, so adding the values that are lacking would show as a
  // change too.
  const std::string mine = "WINE REGISTRY Version 2\n\n[Mine] 1\n";
  std::ofstream(folder.path() + "/user.reg") << mine;
  EnsureHives(folder.path(), "u");
  EXPECT_EQ(ReadHostFile(folder.path() + "/user.reg"), mine);
  std::string system = ReadHostFile(folder.path() + "/system.reg");
  // The second user name must have no effect, nor may the time stamps in the file move.
  EnsureHives(folder.path(), "other");
  EXPECT_EQ(ReadHostFile(folder.path() + "/system.reg"), system);
}

TEST(FreshHives, RaiseWhenTheFolderIsMissing) {
  EXPECT_ANY_THROW(EnsureHives("/nonexistent/prefix", "u"));
}

}  // namespace
}  // namespace posix
}  // namespace platform
