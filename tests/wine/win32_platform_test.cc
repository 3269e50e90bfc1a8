// The Windows platform layer against the real Windows services (run under
// Wine by tests/wine/platform.sh). The file system runs the contract that
// the posix layer and the test doubles run; the profile reader of the
// system is checked against our own reader, case by case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/ini_profile.h"
#include "platform/shell_link_format.h"
#include "platform/testing/file_system_contract.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_process.h"
#include "platform/win32/win32_profiles.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_resources.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace win32 {
namespace {

// A fresh folder under the temporary folder, removed with its files.
class ScratchFolder {
 public:
  ScratchFolder() {
    static int count = 0;
    path_ = files_.TempPath() + "win32-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++count);
    files_.CreateFolder(path_);
  }
  ~ScratchFolder() { Remove(path_); }
  const std::string& path() const { return path_; }
  Win32FileSystem& files() { return files_; }

 private:
  void Remove(const std::string& folder) {
    files_.SetCurrentFolder(files_.TempPath());
    FindData data;
    std::unique_ptr<FindHandle> h = files_.FindFirst(folder + "\\*", kAttrAnyFile, &data);
    std::vector<FindData> entries;
    if (h) {
      do entries.push_back(data);
      while (h->Next(&data));
    }
    h.reset();
    for (const FindData& e : entries) {
      if (e.name == "." || e.name == "..") continue;
      const std::string path = folder + "\\" + e.name;
      if (e.attributes & kAttrDirectory) {
        Remove(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        files_.DeleteFile(path);
      }
    }
    files_.RemoveFolder(folder);
  }

  Win32FileSystem files_;
  std::string path_;
};

class Win32UnderTest : public platform::testing::FileSystemUnderTest {
 public:
  FileSystem& files() override { return scratch_.files(); }
  std::string root() override { return scratch_.path(); }

 private:
  ScratchFolder scratch_;
};

std::unique_ptr<platform::testing::FileSystemUnderTest> MakeWin32() {
  return std::make_unique<Win32UnderTest>();
}

using platform::testing::FileSystemContract;
INSTANTIATE_TEST_SUITE_P(Win32, FileSystemContract, ::testing::Values(&MakeWin32));

void PutFile(FileSystem& files, const std::string& path, const std::string& bytes) {
  std::unique_ptr<File> f = files.CreateFile(path);
  f->Write(bytes.data(), bytes.size());
}

// Links of the host planted below a folder of the prefix (platform.sh lays
// them out and names the folder): the Windows build sees where they lead as
// the posix layer does, so extraction refuses them there too.
TEST(Win32FileSystem, HostLinksBelowAFolderThatLeadOutOfIt) {
  const char* planted = getenv("SETUP_LINKS_FOLDER");
  if (planted == nullptr) GTEST_SKIP() << "no planted links (run by tests/wine/platform.sh)";
  const std::string folder = planted;
  Win32FileSystem files;
  const struct {
    const char* path;
    bool out;
  } cases[] = {
      {"\\out", true},              // a link to a folder outside
      {"\\OUT\\new\\deeper", true}, // in any letter case, below it
      {"\\up\\x", true},           // a relative target that climbs out with ".."
      {"\\back\\x", false},        // a link that stays inside
      {"\\inside\\x", false},
      {"\\new\\x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.out, files.LeadsOutOf(folder + c.path, folder)) << c.path;
  }
  // A link whose target is missing leads nowhere that a folder can be made.
  EXPECT_FALSE(files.CreateFolder(folder + "\\dangling"));
  EXPECT_FALSE(files.CreateFolder(folder + "\\dangling\\x"));
  EXPECT_FALSE(files.FolderExists(folder + "\\dangling"));
}

// A write that the disk has no room for raises the disk-full kind, as on
// Linux, so a report says so first. platform.sh mounts a small file system
// at a folder of the prefix and names it.
TEST(Win32FileSystem, AFullDiskIsSaidToBeFull) {
  const char* full = getenv("SETUP_FULL_FOLDER");
  if (full == nullptr) GTEST_SKIP() << "no full disk (run by tests/wine/platform.sh)";
  Win32FileSystem files;
  const std::string path = std::string(full) + "\\big.bin";
  const std::string bytes(1 << 20, 'x');
  try {
    std::unique_ptr<File> file = files.CreateFile(path);
    file->Write(bytes.data(), bytes.size());
    file->Sync();
    FAIL() << "a megabyte fitted";
  } catch (const DiskFull& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot write to file \"" + path + "\". ", 0), 0u)
        << e.what();
  }
  files.DeleteFile(path);
}

// Under Wine the system is the prefix: a planted host link that leads off
// drive C:, drive Z: (the host's root), or a network path leaves it, as the
// Linux program sees it; the host folders that the profile's own links lead
// to (Wine's way into the user's home) stay in it.
TEST(Win32FileSystem, UnderWineHostLinksOffTheSystemDriveLeaveTheSystem) {
  const char* planted = getenv("SETUP_LINKS_FOLDER");
  const char* profile = getenv("USERPROFILE");
  if (planted == nullptr || profile == nullptr)
    GTEST_SKIP() << "no planted links (run by tests/wine/platform.sh)";
  const std::string folder = planted;
  Win32FileSystem files;
  const struct {
    std::string path;
    bool out;
  } cases[] = {
      {folder + "\\out\\x", true},
      {folder + "\\up\\x", true},
      {"Z:\\", true},
      {"\\\\server\\share\\x", true},  // another machine's share
      {"//server/share/x", true},
      {folder + "\\back\\x", false},
      {folder + "\\new\\x", false},
      {"C:\\windows", false},
      {std::string(profile) + "\\Desktop\\x", false},  // a link into the host's home
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, files.LeavesSystem(c.path)) << c.path;
}

// The same profile read by the system and by our reader must give the same
// answers: a value read, a default taken, a key listing. Left out are the
// places where Wine is known to answer otherwise than Windows, which our
// reader follows (tests/wine/README.md lists them): a key before the first
// section, a comment line read by its name, a key with an empty name.
TEST(Win32Profiles, AgreeWithOurReader) {
  const std::string long_value(3000, 'v');
  std::string many_keys = "[many]\r\n";
  for (int i = 0; i < 1200; ++i) many_keys += "key_number_" + std::to_string(i) + "=x\r\n";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::pair<std::string, std::string>> reads;  // section, key
    std::vector<std::string> listings;                       // sections
  } cases[] = {
      {"blanks around names and values",
       "[ s ]\r\n  key  =  value  \r\n\tTab\t=\tv\t\r\n",
       {{"s", "key"}, {" s ", " key "}, {"s", "tab"}},
       {"s"}},
      {"quotes", "[q]\r\na=\"quoted\"\r\nb='single'\r\nc=\"open\r\nd=\"x\" y\"\r\ne=\"\"\r\n",
       {{"q", "a"}, {"q", "b"}, {"q", "c"}, {"q", "d"}, {"q", "e"}},
       {"q"}},
      {"comments", "; top\r\n[c]\r\n;k=1\r\n  ; k2=2\r\nk3=3 ; not a comment\r\n",
       {{"c", "k"}, {"c", "k2"}, {"c", "k3"}},
       {"c"}},
      {"duplicates", "[d]\r\nk=first\r\nK=second\r\n[D]\r\nk=other section\r\nz=z\r\n",
       {{"d", "k"}, {"d", "z"}},
       {"d"}},
      {"letter case", "[MiXeD]\r\nKeY=v\r\n", {{"mixed", "key"}, {"MIXED", "KEY"}}, {"mixed"}},
      {"long value", "[l]\r\nk=" + long_value + "\r\n", {{"l", "k"}}, {"l"}},
      {"key listing limit", many_keys, {{"many", "key_number_1199"}}, {"many"}},
      {"no value and empty value", "[n]\r\nbare\r\nk=\r\n", {{"n", "bare"}, {"n", "k"}}, {"n"}},
      {"line ends", "[e]\ra=cr\nb=lf\r\nc=crlf\r\n", {{"e", "a"}, {"e", "b"}, {"e", "c"}}, {"e"}},
      {"missing", "[m]\r\nk=v\r\n", {{"m", "none"}, {"none", "k"}}, {"none"}},
      {"keys before any section", "k=v\r\n[s]\r\n", {{"s", "k"}}, {"s"}},
      {"bracket without end", "[open\r\nk=v\r\n[s]\r\nx=y\r\n", {{"open", "k"}, {"s", "x"}}, {"s"}},
  };
  ScratchFolder scratch;
  Win32Profiles profiles;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = scratch.path() + "\\case.ini";
    PutFile(scratch.files(), path, c.text);
    std::unique_ptr<Profile> system = profiles.Open(path);
    IniProfile ours(c.text);
    for (const auto& read : c.reads) {
      SCOPED_TRACE("[" + read.first + "] " + read.second);
      EXPECT_EQ(system->ReadString(read.first, read.second, "default "),
                ours.ReadString(read.first, read.second, "default "));
    }
    for (const std::string& section : c.listings) {
      SCOPED_TRACE("listing of [" + section + "]");
      EXPECT_EQ(system->ReadSection(section), ours.ReadSection(section));
    }
  }
}

// Whether this program runs on a 64-bit system, which keeps a 32-bit view of
// the registry apart from its own.
bool SeesTwoViews() {
  BOOL wow64 = FALSE;
#ifdef _WIN64
  wow64 = TRUE;
#else
  IsWow64Process(GetCurrentProcess(), &wow64);
#endif
  return wow64;
}

class Win32RegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kKey); }
  static constexpr const char* kKey = "Software\\SetupWin32Test";
  Win32Registry registry_;
};

TEST_F(Win32RegistryTest, CreateWriteReadBack) {
  std::unique_ptr<RegistryKey> key;
  ASSERT_TRUE(
      registry_.CreateKey(RootKey::kCurrentUser, std::string("\\") + kKey + "\\Sub\\", &key));
  ASSERT_NE(key, nullptr);
  key->SetStringValue("Name", "caf\xE9");
  key.reset();

  key = registry_.OpenKey(RootKey::kCurrentUser, std::string(kKey) + "\\SUB", RegAccess::kRead);
  ASSERT_NE(key, nullptr);
  RegValue value;
  ASSERT_TRUE(key->QueryValue("name", &value));
  EXPECT_EQ(value.type, kRegSz);
  EXPECT_EQ(value.data, std::string("caf\xE9\0", 5));
  EXPECT_FALSE(key->QueryValue("none", &value));
  // Opened for reading, the key refuses a write.
  EXPECT_THROW(key->SetStringValue("Name", "x"), Exception);

  EXPECT_EQ(registry_.OpenKey(RootKey::kCurrentUser, std::string(kKey) + "\\None",
                              RegAccess::kRead),
            nullptr);
  EXPECT_EQ(registry_.OpenKey(RootKey::kCurrentUser, std::string(kKey) + "\\\\Sub",
                              RegAccess::kRead),
            nullptr);
}

TEST_F(Win32RegistryTest, AKeyThatCannotBeMadeSaysWhy) {
  std::unique_ptr<RegistryKey> key;
  const Status created =
      registry_.CreateKey(RootKey::kCurrentUser, std::string(kKey) + "\\\\Empty", &key);
  EXPECT_FALSE(created);
  EXPECT_EQ(created.reason(), SystemMessage(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(key, nullptr);
}

// On a 64-bit system the program sees the machine's Software branch as a
// 32-bit program does: Software\Wow6432Node.
TEST_F(Win32RegistryTest, ThirtyTwoBitView) {
  if (!SeesTwoViews()) GTEST_SKIP() << "a 32-bit system has one view";
  HKEY raw;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\SetupWin32Test", 0,
                            nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(raw);
  EXPECT_NE(registry_.OpenKey(RootKey::kLocalMachine, "Software\\SetupWin32Test", RegAccess::kRead),
            nullptr);
  EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\SetupWin32Test", 0,
                          KEY_READ | KEY_WOW64_64KEY, &raw),
            ERROR_SUCCESS);
  RegDeleteKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\SetupWin32Test", KEY_WOW64_64KEY, 0);
}

// A 32-bit program on 64-bit Windows reads C:\Program Files (x86) as its
// program-files folder, also in a prefix made without Wine's 32-bit half,
// whose 32-bit branch lacks the value (the 64-bit one stands in).
TEST_F(Win32RegistryTest, ProgramFilesOfThe32BitView) {
  if (!SeesTwoViews()) GTEST_SKIP() << "a 32-bit system has one view";
  std::unique_ptr<RegistryKey> key = registry_.OpenKey(
      RootKey::kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\", RegAccess::kAll);
  ASSERT_NE(key, nullptr);
  RegValue value;
  ASSERT_TRUE(key->QueryValue("ProgramFilesDir", &value));
  EXPECT_EQ(value.data, std::string("C:\\Program Files (x86)") + '\0');
}

// A run claims again once it has made what it claims: the process that
// holds the claim keeps it, and any other claimant is still refused. An
// object of another kind squatting the name holds it too (the claim's mutex
// stays open once made, so this comes first).
TEST(Win32Process, ClaimHeldForTheProcess) {
  HANDLE squatter = CreateEventA(nullptr, TRUE, FALSE, "Local\\_TavraSetup.dir");
  ASSERT_NE(squatter, nullptr);
  EXPECT_FALSE(Win32Process().ClaimSetupRun());
  CloseHandle(squatter);
  Win32Process run;
  ASSERT_TRUE(run.ClaimSetupRun());
  EXPECT_TRUE(run.ClaimSetupRun());
  Win32Process other;
  EXPECT_FALSE(other.ClaimSetupRun());
}

TEST(Win32Resources, FoundByNameAndTypeInAnyCase) {
  Win32Resources resources;
  std::unique_ptr<Resource> r = resources.Find("Sample", "global");
  ASSERT_NE(r, nullptr);
  ScratchFolder scratch;
  const std::string path = scratch.path() + "\\out.bin";
  {
    std::unique_ptr<File> out = scratch.files().CreateFile(path);
    r->WriteTo(*out);
  }
  std::unique_ptr<File> in = scratch.files().OpenFile(path, ShareMode::kDenyWrite);
  ASSERT_EQ(in->Size(), r->Size());
  std::string bytes(static_cast<size_t>(r->Size()), '\0');
  in->Read(&bytes[0], bytes.size());
  EXPECT_EQ(bytes.rfind("// A resource for the resource lookup test.", 0), 0u);

  EXPECT_EQ(resources.Find("Sample", "OTHER"), nullptr);
  EXPECT_EQ(resources.Find("NONE", "GLOBAL"), nullptr);
}

// The shell's own link object writes the file; our link reader must read
// back what was set.
TEST(Win32Shell, SavesALinkOurReaderReads) {
  Win32Platform win32;  // COM for this thread
  ScratchFolder scratch;
  std::unique_ptr<ShellLink> link = win32.platform().shell.CreateShellLink();
  const std::string target = scratch.path() + "\\Tool \xE9.exe";
  PutFile(scratch.files(), target, "MZ");
  EXPECT_TRUE(link->SetDescription("A description"));
  EXPECT_TRUE(link->SetPath(target));
  EXPECT_TRUE(link->SetWorkingDirectory(scratch.path()));
  EXPECT_TRUE(link->SetShowCmd(SW_SHOWNORMAL));
  const std::string lnk = scratch.path() + "\\Tool.lnk";
  ASSERT_TRUE(link->Save(lnk));
  const Status missing = link->Save(scratch.path() + "\\missing folder\\Tool.lnk");
  EXPECT_FALSE(missing);
  // The shell's code is all it tells; the system's text for it goes beside.
  EXPECT_EQ(missing.reason().rfind("the shell answered 0x", 0), 0u) << missing.reason();

  std::unique_ptr<File> in = scratch.files().OpenFile(lnk, ShareMode::kDenyWrite);
  std::string bytes(static_cast<size_t>(in->Size()), '\0');
  in->Read(&bytes[0], bytes.size());
  const ParsedShellLink parsed = ParseShellLink(bytes);
  // Wine counts and writes a terminating zero in the link's strings, which
  // the format leaves out; readers take both.
  auto text = [](std::string s) { return s.substr(0, s.find('\0')); };
  EXPECT_EQ(text(parsed.data.description), "A description");
  EXPECT_TRUE(AnsiEqualNoCase(parsed.data.path, target)) << parsed.data.path;
  EXPECT_EQ(text(parsed.data.working_directory), scratch.path());
  EXPECT_EQ(parsed.data.show_command, static_cast<uint32_t>(SW_SHOWNORMAL));
}

}  // namespace
}  // namespace win32
}  // namespace platform
