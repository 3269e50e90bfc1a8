// Wine's menu builder as the program runs it, with stand-ins for `wine` and
// `wineserver` on the PATH that write what Wine's would: only what is new
// below the XDG folders counts as made.
#include "platform/posix/wine_menu_builder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/testing/temp_folder.h"

namespace platform {
namespace posix {
namespace {

// An entry without '=' is skipped, so the bare name switches nothing off, and "n,b" leaves the
// module on because only an empty mode or one starting with 'd' disables it.
// "winemenubuilder2.exe" shows that names are compared whole, not by prefix.
TEST(OverridesDisable, AsWineReadsWINEDLLOVERRIDES) {
  const struct {
    const char* overrides;
    bool disabled;
  } cases[] = {
      {"winemenubuilder.exe=d", true},
      {"winemenubuilder.exe=", true},
      {"winemenubuilder=d", true},
      {"WineMenuBuilder.EXE=disabled", true},
      {"mscoree,mshtml=;winemenubuilder.exe=d", true},
      {"mscoree,winemenubuilder.exe=", true},
      {" winemenubuilder.exe = d ", true},
      {"winemenubuilder.exe=n,b", false},
      {"winemenubuilder.exe=d;winemenubuilder.exe=b", false},  // the later one counts
      {"mscoree,mshtml=", false},
      {"winemenubuilder2.exe=d", false},
      {"winemenubuilder.exe", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OverridesDisable(c.overrides, "winemenubuilder.exe"), c.disabled) << c.overrides;
  }
}

TEST(HostToDriveZ, TheHostRootIsDriveZ) {
  EXPECT_EQ(HostToDriveZ("/home/me/.local/share/a b.desktop"),
            "Z:\\home\\me\\.local\\share\\a b.desktop");
  // The two UTF-8 bytes c3 a9 become the single Windows-1252 byte e9.
  EXPECT_EQ(HostToDriveZ("/tmp/caf\xc3\xa9"), "Z:\\tmp\\caf\xe9");
}

class WineMenuBuilderTest : public ::testing::Test {
 protected:
  WineMenuBuilderTest() {
    Save("PATH");
    Save("XDG_DATA_HOME");
    Save("XDG_CONFIG_HOME");
    Save("WINEDLLOVERRIDES");
    mkdir((home_.path() + "/bin").c_str(), 0755);
    setenv("XDG_DATA_HOME", (home_.path() + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_.path() + "/config").c_str(), 1);
    unsetenv("WINEDLLOVERRIDES");
    setenv("PATH", (home_.path() + "/bin").c_str(), 1);
    std::ofstream(home_.path() + "/.update-timestamp") << "1\n";  // as Wine made it
  }
  ~WineMenuBuilderTest() override {
    for (const auto& [name, value] : saved_) {
      if (value.second) {
        setenv(name.c_str(), value.first.c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void Save(const std::string& name) {
    const char* value = getenv(name.c_str());
    saved_[name] = {value ? value : "", value != nullptr};
  }
  // A program on the PATH that runs `script` (sh).
  void Program(const std::string& name, const std::string& script) {
    const std::string path = home_.path() + "/bin/" + name;
    std::ofstream(path) << "#!/bin/sh\nPATH=/usr/bin:/bin\n" << script;
    chmod(path.c_str(), 0755);
  }
  // A stand-in for Wine's menu builder: the empty folder for file types it
  // makes as it starts, each link's entry and the folders' files it shares
  // with others, and a log of its command lines. It is reached by the way
  // the file "finds" names (as a loader of one kind would): its plain name,
  // unless "sysnative"; any other way fails as Wine's start program does.
  void FakeWine() {
    Program("wine",
            "echo \"$@\" >> \"$XDG_DATA_HOME/../calls\"\n"
            "for arg; do link=$arg; done\n"
            "way=plain; [ \"$1\" = start ] && way=sysnative\n"
            "[ \"$way\" = \"$(cat \"$XDG_DATA_HOME/../finds\" 2>/dev/null || echo plain)\" ] || exit 1\n"
            "mkdir -p \"$XDG_DATA_HOME/applications/wine/Programs/Suite\" "
            "\"$XDG_DATA_HOME/desktop-directories\" \"$XDG_CONFIG_HOME/menus/applications-merged\" "
            "\"$XDG_DATA_HOME/mime/packages\"\n"
            "name=$(printf %s \"$link\" | sed 's/.*\\\\//; s/\\.lnk$//')\n"
            "echo entry > \"$XDG_DATA_HOME/applications/wine/Programs/Suite/$name.desktop\"\n"
            "echo menu > \"$XDG_CONFIG_HOME/menus/applications-merged/wine-Programs-Suite-$name.menu\"\n"
            "echo dir > \"$XDG_DATA_HOME/desktop-directories/wine-Programs.directory\"\n");
    Program("wineserver", "echo wineserver \"$@\" >> \"$XDG_DATA_HOME/../calls\"\n");
  }
  std::string Z(const std::string& relative) { return HostToDriveZ(home_.path() + relative); }

  testing::TempFolder home_;
  std::map<std::string, std::pair<std::string, bool>> saved_;
};

TEST_F(WineMenuBuilderTest, OnlyWhatIsNewCountsAsMade) {
  FakeWine();
  // The user's own: an older entry of the same folder tree and the shared
  // .directory file, which the builder writes over.
  std::filesystem::create_directories(home_.path() + "/data/desktop-directories");
  // Folders made here are in the first snapshot and must not be reported. They also bring the data
  // folder into being, which the log's path "data/../calls" passes through.
  std::filesystem::create_directories(home_.path() + "/data/applications/wine");
  std::ofstream(home_.path() + "/data/desktop-directories/wine-Programs.directory") << "mine\n";
  WineMenuBuilder builder(home_.path());
  const MenuEntries made = builder.AddEntries(
      {"C:\\Start Menu\\Programs\\Suite\\Help.lnk", "C:\\Start Menu\\Programs\\Suite\\Lic.lnk"});
  EXPECT_EQ(made.note, "");
  // The order is that of the sorted host paths, so "/config" comes before "/data". The .directory
  // file is missing because its path existed before, even though its content was replaced.
  EXPECT_EQ(made.files, (std::vector<std::string>{
                            Z("/config/menus/applications-merged/wine-Programs-Suite-Help.menu"),
                            Z("/config/menus/applications-merged/wine-Programs-Suite-Lic.menu"),
                            Z("/data/applications/wine/Programs/Suite/Help.desktop"),
                            Z("/data/applications/wine/Programs/Suite/Lic.desktop"),
                        }));
  // "/config" is listed because the snapshot also covers the parents of the menu folders. Each
  // folder comes before those inside it; "/data/applications/wine" is left out as it was already
  // there.
  EXPECT_EQ(made.folders, (std::vector<std::string>{
                              Z("/config"),
                              Z("/config/menus"),
                              Z("/config/menus/applications-merged"),
                              Z("/data/applications/wine/Programs"),
                              Z("/data/applications/wine/Programs/Suite"),
                              Z("/data/mime"),
                              Z("/data/mime/packages"),
                          }));
  // All four new files are .desktop or .menu files, and each gives two values. A wrong count stops
  // the test before the indexing below.
  ASSERT_EQ(made.values.size(), 8u);
  EXPECT_EQ(made.values[0], "\\\\?\\" + made.files[0]);
  // Dropping the two characters "Z:" leaves the host path with backslashes, as in the form without
  // a drive.
  EXPECT_EQ(made.values[1], "\\\\?\\unix" + made.files[0].substr(2));
  // One builder per link, then one wait for the server.
  EXPECT_EQ(testing::ReadHostFile(home_.path() + "/calls"),
            "winemenubuilder.exe C:\\Start Menu\\Programs\\Suite\\Help.lnk\n"
            "winemenubuilder.exe C:\\Start Menu\\Programs\\Suite\\Lic.lnk\n"
            "wineserver -w\n");
}

// A 64-bit prefix holds the menu builder as a 64-bit program alone: Wine's
// 32-bit loader reaches it only through sysnative, the 64-bit one only by
// its plain name; a 32-bit prefix has it under its plain name.
TEST_F(WineMenuBuilderTest, ReachesTheMenuBuilderWhicheverLoaderWineHas) {
  FakeWine();
  const std::string sysnative =
      "start /wait C:\\windows\\sysnative\\winemenubuilder.exe C:\\Suite\\Help.lnk\n";
  const std::string plain = "winemenubuilder.exe C:\\Suite\\Help.lnk\n";
  const struct {
    const char* what;
    bool wow64;
    const char* finds;
    std::string calls;
  } cases[] = {
      {"64-bit prefix, 32-bit loader", true, "sysnative", sysnative},
      {"64-bit prefix, 64-bit loader", true, "plain", sysnative + plain},
      {"32-bit prefix", false, "plain", plain},
  };
  for (const auto& c : cases) {
    for (const char* made : {"/data", "/config", "/calls", "/drive_c"}) {
      std::filesystem::remove_all(home_.path() + made);
    }
    std::filesystem::create_directory(home_.path() + "/data");  // where the stand-in logs
    if (c.wow64) std::filesystem::create_directories(home_.path() + "/drive_c/windows/syswow64");
    std::ofstream(home_.path() + "/finds") << c.finds << "\n";
    const MenuEntries made = WineMenuBuilder(home_.path()).AddEntries({"C:\\Suite\\Help.lnk"});
    EXPECT_EQ(made.note, "") << c.what;
    EXPECT_EQ(std::count(made.files.begin(), made.files.end(),
                         Z("/data/applications/wine/Programs/Suite/Help.desktop")),
              1)
        << c.what;
    EXPECT_EQ(testing::ReadHostFile(home_.path() + "/calls"), c.calls + "wineserver -w\n")
        << c.what;
  }
}

TEST_F(WineMenuBuilderTest, SwitchedOffOrWithoutWineNothingIsRun) {
  FakeWine();
  // The module is switched off by the second entry, so the whole list has to be read.
  setenv("WINEDLLOVERRIDES", "mscoree=;winemenubuilder.exe=d", 1);
  WineMenuBuilder builder(home_.path());
  MenuEntries made = builder.AddEntries({"C:\\Start Menu\\Programs\\Suite\\Help.lnk"});
  EXPECT_EQ(made.note, "no menu entries: WINEDLLOVERRIDES switches winemenubuilder.exe off");
  EXPECT_TRUE(made.files.empty());
  EXPECT_EQ(testing::ReadHostFile(home_.path() + "/calls"), "");

  unsetenv("WINEDLLOVERRIDES");
  // This folder is never made, so starting `wine` fails with ENOENT, which has a message of its
  // own.
  setenv("PATH", (home_.path() + "/nowhere").c_str(), 1);
  made = builder.AddEntries({"C:\\Start Menu\\Programs\\Suite\\Help.lnk"});
  EXPECT_EQ(made.note, "no menu entries: Wine is not installed (no wine on the PATH)");
  // A failed start returns before the second snapshot, so nothing is listed.
  EXPECT_TRUE(made.files.empty() && made.folders.empty() && made.values.empty());

  FakeWine();
  // The PATH still leads nowhere, so the note expected below also shows that the prefix is checked
  // before any attempt to start Wine.
  std::filesystem::remove(home_.path() + "/.update-timestamp");
  made = builder.AddEntries({"C:\\Start Menu\\Programs\\Suite\\Help.lnk"});
  EXPECT_EQ(made.note, "no menu entries: the prefix was not made by Wine");
  EXPECT_EQ(testing::ReadHostFile(home_.path() + "/calls"), "");
}

// What the uninstall may take away of a kept list: only the menu builder's
// own kinds of entries below its folders, each name on the way as it is.
TEST_F(WineMenuBuilderTest, RemovableAreItsOwnEntriesBelowItsFoldersThroughNoLink) {
  const std::string h = home_.path();
  for (const char* folder : {"/data/applications/wine/Programs/Suite", "/data/desktop-directories",
                             "/data/icons/hicolor/16x16/apps", "/data/mime/packages",
                             "/config/menus/applications-merged", "/mymenus", "/prefix"}) {
    std::filesystem::create_directories(h + folder);
  }
  for (const char* file : {"/data/applications/wine/Programs/Suite/Help.desktop",
                           "/data/applications/wine/Programs/Suite/notes.txt",
                           "/data/applications/mine.desktop", "/data/desktop-directories/wine-a.directory",
                           "/data/desktop-directories/mine.directory",
                           "/data/icons/hicolor/16x16/apps/E68F_help.0.png",
                           "/config/menus/applications-merged/wine-a.menu",
                           "/config/menus/applications-merged/mine.menu", "/mymenus/Help.desktop",
                           "/prefix/system.reg", "/.bashrc"}) {
    std::ofstream(h + file) << "x\n";
  }
  // The user's own folder and file put in place of ours.
  std::filesystem::create_directory_symlink(h + "/mymenus", h + "/data/applications/wine/Programs/Mine");
  std::filesystem::create_symlink(h + "/.bashrc", h + "/data/applications/wine/Programs/rc.desktop");
  mkfifo((h + "/data/desktop-directories/wine-fifo.directory").c_str(), 0600);
  const char* const kind = "not of a kind the menu builder makes there";
  const char* const out = "not in the menu builder's folders";
  const struct {
    std::string path;
    bool folder;
    const char* why_not;  // "" where it may be removed
  } cases[] = {
      {Z("/data/applications/wine/Programs/Suite/Help.desktop"), false, ""},
      {"\\\\?\\" + Z("/data/applications/wine/Programs/Suite/Help.desktop"), false, ""},
      {Z("/data/applications/wine/Programs/Suite/Gone.desktop"), false, ""},
      {Z("/data/desktop-directories/wine-a.directory"), false, ""},
      {Z("/data/icons/hicolor/16x16/apps/E68F_help.0.png"), false, ""},
      {Z("/config/menus/applications-merged/wine-a.menu"), false, ""},
      {Z("/data/applications/wine/Programs/Suite"), true, ""},
      {Z("/data/mime/packages"), true, ""},
      {Z("/data/mime"), true, ""},  // folders above its own that it makes
      {Z("/data"), true, ""},
      {Z("/config"), true, ""},
      {Z("/data/applications/wine/Programs/Suite/notes.txt"), false, kind},
      {Z("/data/applications/mine.desktop"), false, kind},
      {Z("/data/desktop-directories/mine.directory"), false, kind},
      {Z("/config/menus/applications-merged/mine.menu"), false, kind},
      {Z("/data/mime/packages/wine-a.xml"), false, kind},
      {Z("/.bashrc"), false, out},
      {Z("/prefix/system.reg"), false, out},
      {Z("/prefix"), true, out},
      {Z("/mymenus"), true, out},
      {Z("/data/applications/wine/../../../.bashrc"), false, out},
      {Z("/data/applications/wine/Programs/Suite/./Help.desktop"), false, out},
      {"C:\\users\\me\\Help.desktop", false, out},
      {Z("/data/applications/wine/Programs/Mine/Help.desktop"), false, "through a link"},
      {Z("/data/applications/wine/Programs/Mine"), true, "a link"},
      {Z("/data/applications/wine/Programs/rc.desktop"), false, "a link"},
      {Z("/data/desktop-directories/wine-fifo.directory"), false, "not a plain file"},
      {Z("/data/applications/wine/Programs/Suite/Help.desktop/x.desktop"), false,
       "not a folder on the way"},
      {Z("/data/desktop-directories/wine-a.directory"), true, "not a folder"},
  };
  WineMenuBuilder builder(h);
  for (const auto& c : cases) {
    std::string why_not;
    EXPECT_EQ(builder.Removable(c.path, c.folder, &why_not), !*c.why_not) << c.path;
    EXPECT_EQ(why_not, c.why_not) << c.path;
  }
  // A folder of its own that is a link (the user's menus kept elsewhere).
  std::filesystem::create_directories(h + "/config2");
  std::filesystem::create_directory_symlink(h + "/config/menus", h + "/config2/menus");
  setenv("XDG_CONFIG_HOME", (h + "/config2").c_str(), 1);
  std::string why_not;
  EXPECT_FALSE(builder.Removable(Z("/config2/menus/applications-merged/wine-a.menu"), false, &why_not));
  EXPECT_EQ(why_not, "through a link");
  EXPECT_FALSE(builder.Removable(Z("/config2/menus"), true, &why_not));
  EXPECT_EQ(why_not, "a link");
  // Where the folders are is asked again: the first ones are none of them now.
  EXPECT_FALSE(builder.Removable(Z("/config/menus/applications-merged/wine-a.menu"), false, &why_not));
  EXPECT_EQ(why_not, "not in the menu builder's folders");
}

}  // namespace
}  // namespace posix
}  // namespace platform
