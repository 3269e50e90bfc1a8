#include "setup/help_integration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_profiles.h"
#include "platform/folders.h"
#include "platform/posix/posix_registry.h"
#include "platform/testing/memory_registry.h"
#include "platform/testing/memory_resources.h"
#include "platform/testing/recording_process.h"
#include "platform/testing/recording_shell.h"
#include "platform/testing/refusing_startup.h"
#include "platform/testing/temp_prefix.h"
#include "setup/testing/disk_faults.h"
#include "setup/testing/ide_fixture.h"

namespace setup {
namespace {

using platform::RootKey;
using testing::IdeHelpFiles;

const std::string kHelpFolder = "C:\\Program Files\\Tavra\\Component Suite\\Help\\";
const std::string kTitle = "Tavra Development";
const std::string kHelpKey = "Software\\Microsoft\\Windows\\Help";

std::string V(int version) { return std::to_string(version); }
std::string HelpFile(int version) { return kHelpFolder + "tavrad" + V(version) + ".hlp"; }
std::string ContentsFile(int version) { return kHelpFolder + "tavrad" + V(version) + ".toc"; }
std::string IdeRoot(int version) { return "C:\\Program Files\\Borland\\Delphi" + V(version); }

// The fake IDE's files after one run for `version`.
IdeHelpFiles Edited(int version) {
  IdeHelpFiles f = testing::DefaultIdeHelpFiles(version);
  const std::string v = V(version);
  f.toc = ":LINK ide" + v + ".hlp\r\n"
          ":LINK tavrad" + v + ".hlp\r\n"
          "1 Using the IDE\r\n"
          "2 The editor=ide_editor\r\n"
          "1 Language reference\r\n";
  f.ohi += ":INCLUDE tavrad" + v + ".toc\r\n";
  f.ohp += "tavrad" + v + ".toc\r\n";
  f.ohc += ":INDEX Tavra Development=tavrad" + v + ".toc\r\n";
  f.ohl += ":LINK tavrad" + v + ".hlp\r\n";
  return f;
}

// A fresh prefix (files on disk) with a registry and a clock in memory.
struct Machine {
  platform::testing::TempPrefix prefix;
  platform::testing::MemoryRegistry registry;
  platform::testing::MemoryResources resources;
  platform::FileProfiles profiles{prefix.files()};
  platform::testing::RecordingShell shell{prefix.files()};
  platform::testing::RecordingProcess process;
  platform::testing::RefusingStartup startup;
  platform::Platform platform{prefix.files(), registry, resources, profiles, shell, process,
                              startup};

  platform::FileSystem& files() { return prefix.files(); }

  // The same machine seen through another file system.
  platform::Platform With(platform::FileSystem& other) {
    return {other, registry, resources, profiles, shell, process, startup};
  }

  bool Integrate(int version) { return Integrate(platform, version); }
  bool Integrate(platform::Platform& p, int version) {
    return IntegrateHelp(p, static_cast<uint8_t>(version - 3), kTitle, HelpFile(version),
                         ContentsFile(version));
  }
  // The help phase: one call per IDE version, in the installation's order.
  std::vector<bool> RunPhase() { return {Integrate(3), Integrate(4), Integrate(5)}; }

  // The IDE's files when there are five; what is there otherwise.
  IdeHelpFiles Files(int version) { return Files(IdeRoot(version), version); }
  IdeHelpFiles Files(const std::string& root, int version) {
    IdeHelpFiles f;
    std::string* parts[] = {&f.toc, &f.ohi, &f.ohp, &f.ohc, &f.ohl};
    const char* extensions[] = {"toc", "ohi", "ohp", "ohc", "ohl"};
    for (int i = 0; i < 5; ++i) {
      const std::string path = testing::IdeHelpPath(root, version, extensions[i]);
      *parts[i] = files().FileExists(path) ? testing::ReadWholeFile(files(), path) : "<missing>";
    }
    return f;
  }

  static std::vector<std::string> FiveNames(int version) {
    const std::string d = "Delphi" + V(version);
    return {d + ".ohc", d + ".ohi", d + ".ohl", d + ".ohp", d + ".toc"};
  }
  std::vector<std::string> Listing(const std::string& root) {
    return testing::FolderNames(files(), testing::IdeHelpFolder(root));
  }
};

TEST(IntegrateHelpTest, RegistersEveryHelpFileAndEditsOnlyInstalledVersions) {
  const std::vector<std::vector<int>> cases = {{}, {5}, {3, 4, 5}, {3, 5}};
  for (const std::vector<int>& installed : cases) {
    SCOPED_TRACE(::testing::PrintToString(installed));
    Machine m;
    std::vector<bool> expected_results;
    for (int v = 3; v <= 5; ++v) {
      const bool here = std::find(installed.begin(), installed.end(), v) != installed.end();
      expected_results.push_back(here);
      // The files of an IDE that is not installed lie there too: only the key counts.
      if (here) {
        testing::InstallFakeIde(m.platform, v, IdeRoot(v));
      } else {
        testing::WriteIdeHelpFiles(m.files(), IdeRoot(v), v, testing::DefaultIdeHelpFiles(v));
      }
    }

    EXPECT_EQ(m.RunPhase(), expected_results);

    for (int v = 3; v <= 5; ++v) {
      EXPECT_EQ(m.registry.GetString(RootKey::kLocalMachine, kHelpKey, "tavrad" + V(v) + ".hlp"),
                kHelpFolder);
      EXPECT_EQ(m.Files(v), expected_results[v - 3] ? Edited(v) : testing::DefaultIdeHelpFiles(v))
          << "version " << v;
      EXPECT_EQ(m.Listing(IdeRoot(v)), Machine::FiveNames(v));
    }
    EXPECT_EQ(m.process.sleeps(), (std::vector<unsigned>{100, 100, 100}));
  }
}

// The same phase over the prefix's own hive files: what it writes is there
// for the next program that reads the registry.
TEST(IntegrateHelpTest, WorksOverTheHiveFiles) {
  Machine m;
  platform::posix::PosixRegistry hives(m.prefix.folder());
  platform::Platform p{m.files(), hives, m.resources, m.profiles, m.shell, m.process, m.startup};
  testing::InstallFakeIde(p, 5, IdeRoot(5));

  EXPECT_EQ((std::vector<bool>{m.Integrate(p, 3), m.Integrate(p, 4), m.Integrate(p, 5)}),
            (std::vector<bool>{false, false, true}));

  EXPECT_EQ(m.Files(5), Edited(5));
  platform::posix::PosixRegistry reader(m.prefix.folder());
  std::unique_ptr<platform::RegistryKey> key =
      reader.OpenKey(RootKey::kLocalMachine, kHelpKey, platform::RegAccess::kRead);
  ASSERT_NE(key, nullptr);
  for (int v = 3; v <= 5; ++v) {
    platform::RegValue value;
    ASSERT_TRUE(key->QueryValue("tavrad" + V(v) + ".hlp", &value));
    EXPECT_EQ(value.type, platform::kRegSz);
    EXPECT_EQ(value.data, kHelpFolder + std::string(1, '\0'));
  }
}

TEST(IntegrateHelpTest, SecondRunAddsOnlyAnotherContentsLink) {
  Machine m;
  testing::InstallFakeIde(m.platform, 5, IdeRoot(5));
  EXPECT_EQ(m.RunPhase(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(m.RunPhase(), (std::vector<bool>{false, false, true}));

  IdeHelpFiles expected = Edited(5);
  expected.toc =
      ":LINK ide5.hlp\r\n:LINK tavrad5.hlp\r\n:LINK tavrad5.hlp\r\n"
      "1 Using the IDE\r\n2 The editor=ide_editor\r\n1 Language reference\r\n";
  EXPECT_EQ(m.Files(5), expected);
}

// Placement, the presence test and the text rules, one file at a time; the
// other four files of the IDE hold their defaults and are edited as usual.
TEST(IntegrateHelpTest, PlacementPresenceAndTextRules) {
  struct Case {
    const char* name;
    std::string IdeHelpFiles::*file;
    std::string before, after;
  };
  const Case cases[] = {
      {"no level-1 entry: unchanged", &IdeHelpFiles::toc,
       ":LINK ide5.hlp\r\n2 Orphan=x\r\n 1 Indented\r\n",
       ":LINK ide5.hlp\r\n2 Orphan=x\r\n 1 Indented\r\n"},
      {"before the first level-1 entry only", &IdeHelpFiles::toc, "2 Orphan\r\n1 A\r\n1 B\r\n",
       "2 Orphan\r\n:LINK tavrad5.hlp\r\n1 A\r\n1 B\r\n"},
      {"LF-only, no last line end", &IdeHelpFiles::toc, ":LINK ide5.hlp\n1 Top",
       ":LINK ide5.hlp\r\n:LINK tavrad5.hlp\r\n1 Top\r\n"},
      {"no presence test in the .toc", &IdeHelpFiles::toc, ":LINK tavrad5.hlp\r\n1 Top\r\n",
       ":LINK tavrad5.hlp\r\n:LINK tavrad5.hlp\r\n1 Top\r\n"},
      {"letter case counts", &IdeHelpFiles::ohi, ":INCLUDE TAVRAD5.TOC\r\n",
       ":INCLUDE TAVRAD5.TOC\r\n:INCLUDE tavrad5.toc\r\n"},
      {"empty file", &IdeHelpFiles::ohi, "", ":INCLUDE tavrad5.toc\r\n"},
      {"name inside a longer name", &IdeHelpFiles::ohp, "old_tavrad5.toc.bak\r\n",
       "old_tavrad5.toc.bak\r\n"},
      {"another title for the same file", &IdeHelpFiles::ohc,
       ":INDEX Old title=tavrad5.toc\r\n", ":INDEX Old title=tavrad5.toc\r\n"},
      {"lone CR and LF", &IdeHelpFiles::ohl, "a\rb\n\nc",
       "a\r\nb\r\n\r\nc\r\n:LINK tavrad5.hlp\r\n"},
      {"a NUL ends the text, and nothing needs writing", &IdeHelpFiles::ohl,
       std::string(":LINK tavrad5.hlp\r\n\0tail", 24), std::string(":LINK tavrad5.hlp\r\n\0tail", 24)},
      {"8-bit text kept", &IdeHelpFiles::ohl, ":LINK \xE9t\xE9.hlp\r\n",
       ":LINK \xE9t\xE9.hlp\r\n:LINK tavrad5.hlp\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    testing::InstallFakeIde(m.platform, 5, IdeRoot(5));
    IdeHelpFiles before = testing::DefaultIdeHelpFiles(5);
    before.*c.file = c.before;
    testing::WriteIdeHelpFiles(m.files(), IdeRoot(5), 5, before);

    EXPECT_TRUE(m.Integrate(5));

    IdeHelpFiles expected = Edited(5);
    expected.*c.file = c.after;
    EXPECT_EQ(m.Files(5), expected);
  }
}

// Writing back a file that holds a NUL would drop everything after it, so such
// a file is left as it is and the call stops there, as for a file that cannot
// be written.
TEST(IntegrateHelpTest, NeverRewritesAFileHoldingANul) {
  Machine m;
  testing::InstallFakeIde(m.platform, 5, IdeRoot(5));
  IdeHelpFiles before = testing::DefaultIdeHelpFiles(5);
  before.ohi = std::string(":INCLUDE ide5.toc\r\n\0user data", 29);
  testing::WriteIdeHelpFiles(m.files(), IdeRoot(5), 5, before);

  EXPECT_FALSE(m.Integrate(5));

  IdeHelpFiles expected = before;
  expected.toc = Edited(5).toc;  // the edit before the .ohi stays
  EXPECT_EQ(m.Files(5), expected);
}

// Where RootDir sends the call: the value as stored, up to its first zero,
// never expanded; a missing value means the root of the current drive.
TEST(IntegrateHelpTest, RootDirForms) {
  struct Case {
    const char* name;
    uint32_t type;  // kRegNone: no RootDir value at all
    std::string data;
    std::string files_at;
  };
  const Case cases[] = {
      {"missing", platform::kRegNone, "", "\\"},
      {"ends with a backslash", platform::kRegSz, std::string("C:\\IDE\\\0", 8), "C:\\IDE"},
      {"expandable, unexpanded", platform::kRegExpandSz, std::string("C:\\%IDE%\0", 9),
       "C:\\%IDE%"},
      {"cut at the first zero", platform::kRegSz, std::string("C:\\IDE\0C:\\Other\0", 16),
       "C:\\IDE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    ASSERT_TRUE(m.files().SetCurrentFolder("C:\\windows"));
    std::unique_ptr<platform::RegistryKey> ide;
    ASSERT_TRUE(m.registry.CreateKey(RootKey::kLocalMachine, testing::IdeKeyPath(5), &ide));
    if (c.type != platform::kRegNone) {
      m.registry.SetValue(RootKey::kLocalMachine, testing::IdeKeyPath(5), "RootDir", c.type,
                          c.data);
    }
    const std::string root = c.files_at == "\\" ? "C:" : c.files_at;
    testing::WriteIdeHelpFiles(m.files(), root, 5, testing::DefaultIdeHelpFiles(5));

    EXPECT_TRUE(m.Integrate(5));
    EXPECT_EQ(m.Files(root, 5), Edited(5));
  }
}

// What stops a call, and what it leaves: the Windows Help value is written
// first, edits already made stay, nothing after the failure is touched, the
// result is false, and the next version's call starts afresh.
TEST(IntegrateHelpTest, FailuresStopTheCallWhereTheyHappen) {
  const char* extensions[] = {"toc", "ohi", "ohp", "ohc", "ohl"};
  std::string IdeHelpFiles::*parts[] = {&IdeHelpFiles::toc, &IdeHelpFiles::ohi,
                                        &IdeHelpFiles::ohp, &IdeHelpFiles::ohc,
                                        &IdeHelpFiles::ohl};
  for (const bool missing : {true, false}) {
    for (int at = 0; at < 5; ++at) {
      SCOPED_TRACE(std::string(missing ? "missing " : "read-only ") + extensions[at]);
      Machine m;
      testing::InstallFakeIde(m.platform, 4, IdeRoot(4));
      testing::InstallFakeIde(m.platform, 5, IdeRoot(5));
      const std::string path = testing::IdeHelpPath(IdeRoot(4), 4, extensions[at]);
      const std::string host = m.prefix.HostPath(path);
      if (missing) {
        ASSERT_TRUE(m.files().DeleteFile(path));
      } else {
        ASSERT_EQ(chmod(host.c_str(), 0444), 0);
      }

      EXPECT_EQ(m.RunPhase(), (std::vector<bool>{false, false, true}));

      IdeHelpFiles expected = Edited(4);
      const IdeHelpFiles old = testing::DefaultIdeHelpFiles(4);
      for (int later = at; later < 5; ++later) expected.*parts[later] = old.*parts[later];
      if (missing) expected.*parts[at] = "<missing>";
      chmod(host.c_str(), 0644);
      EXPECT_EQ(m.Files(4), expected);
      std::vector<std::string> names = Machine::FiveNames(4);
      if (missing) {
        names.erase(std::find(names.begin(), names.end(), "Delphi4." + std::string(extensions[at])));
      }
      EXPECT_EQ(m.Listing(IdeRoot(4)), names);
      EXPECT_EQ(m.Files(5), Edited(5));
      EXPECT_EQ(m.registry.GetString(RootKey::kLocalMachine, kHelpKey, "tavrad4.hlp"),
                kHelpFolder);
    }
  }
}

TEST(IntegrateHelpTest, RegistryFailures) {
  struct Case {
    const char* name;
    void (*prepare)(platform::testing::MemoryRegistry&);
  };
  const Case cases[] = {
      // The value write fails: the call ends before the IDE's key is looked at.
      {"help value not written",
       [](platform::testing::MemoryRegistry& r) {
         r.FailValueWrite(RootKey::kLocalMachine, kHelpKey, "tavrad5.hlp");
       }},
      // A user who may not write the machine's keys: the Help key is passed
      // over and the IDE's key cannot be opened with full access.
      {"machine keys read-only",
       [](platform::testing::MemoryRegistry& r) { r.SetReadOnly(RootKey::kLocalMachine, true); }},
      {"RootDir a number",
       [](platform::testing::MemoryRegistry& r) {
         r.SetDword(RootKey::kLocalMachine, testing::IdeKeyPath(5), "RootDir", 1);
       }},
      {"RootDir binary",
       [](platform::testing::MemoryRegistry& r) {
         r.SetValue(RootKey::kLocalMachine, testing::IdeKeyPath(5), "RootDir", platform::kRegBinary,
                    IdeRoot(5) + std::string(1, '\0'));
       }},
      {"RootDir a string list",
       [](platform::testing::MemoryRegistry& r) {
         r.SetValue(RootKey::kLocalMachine, testing::IdeKeyPath(5), "RootDir",
                    platform::kRegMultiSz, IdeRoot(5) + std::string(2, '\0'));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    testing::InstallFakeIde(m.platform, 5, IdeRoot(5));
    c.prepare(m.registry);

    EXPECT_FALSE(m.Integrate(5));
    EXPECT_EQ(m.Files(5), testing::DefaultIdeHelpFiles(5));
    EXPECT_EQ(m.process.sleeps(), std::vector<unsigned>{100});
  }
}

TEST(IntegrateHelpTest, EmptyPathsLeaveOutTheirEdits) {
  const IdeHelpFiles old = testing::DefaultIdeHelpFiles(5), edited = Edited(5);
  struct Case {
    std::string help, contents;
    IdeHelpFiles expected;
  };
  const Case cases[] = {
      {"", ContentsFile(5), {old.toc, edited.ohi, edited.ohp, edited.ohc, old.ohl}},
      {HelpFile(5), "", {edited.toc, old.ohi, old.ohp, old.ohc, edited.ohl}},
      {"", "", old},
      // Paths without a file name still get their lines, naming nothing.
      {kHelpFolder, kHelpFolder,
       {":LINK ide5.hlp\r\n:LINK \r\n1 Using the IDE\r\n2 The editor=ide_editor\r\n"
        "1 Language reference\r\n",
        old.ohi + ":INCLUDE \r\n", old.ohp + "\r\n", old.ohc + ":INDEX Tavra Development=\r\n",
        old.ohl + ":LINK \r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("help \"" + c.help + "\", contents \"" + c.contents + "\"");
    Machine m;
    testing::InstallFakeIde(m.platform, 5, IdeRoot(5));
    EXPECT_TRUE(IntegrateHelp(m.platform, 2, kTitle, c.help, c.contents));
    EXPECT_EQ(m.Files(5), c.expected);
    // The registry step has no condition: an empty help file names the
    // key's default value, with an empty folder.
    platform::RegValue value;
    ASSERT_TRUE(m.registry.GetValue(RootKey::kLocalMachine, kHelpKey,
                                    platform::ExtractFileName(c.help), &value));
    EXPECT_EQ(value.data, platform::ExtractFilePath(c.help) + std::string(1, '\0'));
  }
}

// A replace that fails at any edit of the call (a full disk, say): the file
// being edited keeps its old bytes, no new file is left beside it, the edits
// before stay, and the call reports false.
TEST(IntegrateHelpTest, AFailedReplaceAtAnyEditKeepsTheFile) {
  std::string IdeHelpFiles::*parts[] = {&IdeHelpFiles::toc, &IdeHelpFiles::ohi,
                                        &IdeHelpFiles::ohp, &IdeHelpFiles::ohc,
                                        &IdeHelpFiles::ohl};
  for (int edit = 0; edit < 5; ++edit) {
    SCOPED_TRACE("edit " + std::to_string(edit));
    Machine m;
    testing::InstallFakeIde(m.platform, 5, IdeRoot(5));
    testing::FailingFileSystem failing(m.files(), edit + 1);
    platform::Platform p = m.With(failing);

    EXPECT_FALSE(m.Integrate(p, 5));
    EXPECT_TRUE(failing.failed());

    IdeHelpFiles expected = Edited(5);
    const IdeHelpFiles old = testing::DefaultIdeHelpFiles(5);
    for (int later = edit; later < 5; ++later) expected.*parts[later] = old.*parts[later];
    EXPECT_EQ(m.Files(5), expected);
    EXPECT_EQ(m.Listing(IdeRoot(5)), Machine::FiveNames(5));
  }
}

}  // namespace
}  // namespace setup
