// mksetup: the archives it packs (checked against the format by a decoder of
// the test's own, not by our reader), its settings file, the checks of a
// payload folder, and the command line.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/zlb_format.h"
#include "platform/exception.h"
#include "platform/ini_profile.h"
#include "platform/posix/resource_block.h"
#include "platform/testing/temp_folder.h"
#include "tests/test_support.h"
#include "tools/mksetup_payload.h"
#include "tools/testing/pe_reader.h"

namespace {

using platform::testing::TempFolder;
using tests::ReadFile;
using tests::WriteFile;

// The tests' own CRC-32 through zlib, used for whole archives and for single files. The length
// goes through uInt, so it suits inputs below 4 GiB.
uint32_t Crc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Inflates the zlib stream at `offset`; false when it is not one.
bool Inflate(const std::string& bytes, size_t offset, std::string* out) {
  // Zeroed fields give zlib its default allocator and an empty input, which inflateInit expects to
  // find set.
  z_stream z = {};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offset));
  // The input runs to the end of the archive, not to the end of the stream, whose length is not
  // passed in. That does no harm: inflate stops at the stream's own end and leaves the bytes after
  // it unread.
  z.avail_in = static_cast<uInt>(bytes.size() - offset);
  out->clear();
  int rc;
  // inflate returns Z_OK while there is more to do, with up to 4096 bytes of output a round. A cut
  // or damaged stream ends the loop with an error code, so the loop cannot hang, and Z_STREAM_END
  // alone counts as success.
  do {
    char buffer[4096];
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    out->append(buffer, sizeof buffer - z.avail_out);
  } while (rc == Z_OK);
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

// What Decode reads back from one archive: its trailer and its entries in directory order. File
// contents are not in here; tests fetch them from the archive bytes through DataOffset.
struct Decoded {
  archive::TZLBTrailer trailer;
  std::vector<archive::TZLBEntry> entries;
};

// Decodes an archive the way the format describes it, checking the archive
// CRC first.
Decoded Decode(const std::string& bytes) {
  Decoded d;
  EXPECT_GE(bytes.size(), archive::kTrailerSize);
  // The trailer is the last kTrailerSize bytes. What lies before it, an empty archive at the front
  // included, is covered by ArchiveCRC.
  const size_t body = bytes.size() - archive::kTrailerSize;
  d.trailer = archive::DecodeTrailer(reinterpret_cast<const uint8_t*>(bytes.data() + body));
  EXPECT_EQ(d.trailer.ArchiveCRC, Crc(bytes.substr(0, body)));
  std::string directory;
  if (d.trailer.DirectoryCompressed) {
    EXPECT_TRUE(Inflate(bytes, d.trailer.DirectoryOffset, &directory));
  } else {
    // A plain directory has no end mark of its own, so it is taken as what lies between
    // DirectoryOffset and the trailer.
    directory = bytes.substr(d.trailer.DirectoryOffset, body - d.trailer.DirectoryOffset);
  }
  EXPECT_EQ(directory.size(), d.trailer.EntryCount * archive::kEntrySize);
  // The bound asks for a whole entry, so a directory of the wrong length fails the check above
  // without a read past its end.
  for (size_t i = 0; i + archive::kEntrySize <= directory.size(); i += archive::kEntrySize)
    d.entries.push_back(archive::DecodeEntry(reinterpret_cast<const uint8_t*>(directory.data() + i)));
  return d;
}

// Packs a folder into memory. PackModuleFolder hands its output over in pieces, and appending them
// in the order of the calls gives the archive.
std::string PackFolder(const std::string& folder, const tools::ModulePacking& packing) {
  std::string bytes;
  tools::PackModuleFolder(folder, packing, [&](const void* p, size_t n) {
    bytes.append(static_cast<const char*>(p), n);
  });
  return bytes;
}

// The module folder a name of the archive comes from: "\Samples\Grid\" and
// "Main.pas" are Samples/Grid/Main.pas.
std::string RelativePath(const archive::TZLBEntry& e) {
  std::string path = e.FilePath.str();
  for (char& c : path) c = c == '\\' ? '/' : c;
  // Folder paths in an archive begin with a backslash, which must go before the result can be
  // joined to a host folder. A file at the top has an empty path and comes out as its bare name.
  if (!path.empty() && path[0] == '/') path.erase(0, 1);
  return path + e.FileName.str();
}

// Shows two bytes as text such as "78 DA", to compare zlib headers readably. The casts matter:
// where char is signed, a byte 0xDA would otherwise widen to a negative number and print as
// FFFFFFDA. The text needs 6 of the 8 characters, and offset + 1 must still lie inside the bytes.
std::string Hex2(const std::string& bytes, size_t offset) {
  char text[8];
  snprintf(text, sizeof text, "%02X %02X", static_cast<unsigned char>(bytes[offset]),
           static_cast<unsigned char>(bytes[offset + 1]));
  return text;
}

// The shipped payload, packed with its own pack.ini, has the layouts that the
// shipped archives have always had.
TEST(ShippedPayload, EveryModuleHasItsArchiveLayout) {
  // The expected layout of one shipped module. The entry counts and the first data offset are
  // fixed numbers, so adding a file to a payload module, or packing it with other settings, means
  // changing its row here too.
  struct Case {
    const char* module;
    size_t entries;
    int32_t first_data;            // 41 when the empty archive comes first
    const char* directory_header;
    const char* prefix_header;     // of the empty archive in front, or ""
    size_t stored;
  };
  const Case cases[] = {
      {"default", 2, 0, "78 DA", "", 1},
      {"d5", 31, 41, "78 DA", "78 DA", 0},
      {"help", 1, 41, "78 DA", "78 9C", 0},
      {"samples", 69, 41, "78 DA", "78 9C", 0},
      {"source", 18, 0, "78 9C", "", 0},
  };
  const std::string payload = tests::SourceDir() + "/payload";
  platform::IniProfile pack(ReadFile(payload + "/pack.ini"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    const std::string folder = payload + "/modules/" + c.module;
    const std::string bytes = PackFolder(folder, tools::ReadModulePacking(pack, c.module));
    const Decoded d = Decode(bytes);
    // Fatal, unlike most checks here, because the next line reads the first entry.
    ASSERT_EQ(d.entries.size(), c.entries);
    EXPECT_EQ(d.entries[0].DataOffset, c.first_data);
    EXPECT_EQ(Hex2(bytes, d.trailer.DirectoryOffset), c.directory_header);

    if (*c.prefix_header) {
      // A complete archive of no entries: its 8-byte stream and trailer.
      const std::string prefix = bytes.substr(0, 41);
      EXPECT_EQ(Hex2(prefix, 0), c.prefix_header);
      // The length is given because the bytes hold NULs, at which a plain literal would end. The
      // same six bytes are expected after either header, so the level of the empty archive shows
      // in its first two bytes alone.
      EXPECT_EQ(prefix.substr(2, 6), std::string("\x03\x00\x00\x00\x00\x01", 6));
      archive::TZLBTrailer t = archive::DecodeTrailer(reinterpret_cast<const uint8_t*>(prefix.data() + 8));
      EXPECT_EQ(t.ArchiveCRC, Crc(prefix.substr(0, 8)));
      EXPECT_EQ(t.EntryCount, 0);
      EXPECT_EQ(t.FormatWord, 1u);
      EXPECT_EQ(t.DirectorySize, 8u);
      EXPECT_EQ(t.DirectoryOffset, 0);
      EXPECT_EQ(t.DirectoryCompressed, 1);
    }

    // Each file of the folder once, its data right after the one before,
    // deflated (78 DA) or stored as it is.
    std::set<std::string> names;
    size_t stored = 0;
    // The offset at which the next file's data must begin. For d5 it starts at 41; if the first
    // file packed to 100 bytes, the second would have to start at 141. A gap or an overlap fails
    // at the entry where it occurs.
    int64_t next = c.first_data;
    for (const archive::TZLBEntry& e : d.entries) {
      const std::string relative = RelativePath(e);
      SCOPED_TRACE(relative);
      names.insert(relative);
      const std::string content = ReadFile(folder + "/" + relative);
      EXPECT_EQ(e.FileSize, static_cast<int32_t>(content.size()));
      EXPECT_EQ(e.FileCRC, Crc(content));
      EXPECT_EQ(e.DataOffset, next);
      next = e.DataOffset + e.PackedSize;
      if (e.Stored) {
        ++stored;
        // Stored data is the content itself, so FileSize bytes are cut out and compared without
        // inflating.
        EXPECT_EQ(bytes.substr(e.DataOffset, e.FileSize), content);
      } else {
        EXPECT_EQ(Hex2(bytes, e.DataOffset), "78 DA");
        std::string inflated;
        EXPECT_TRUE(Inflate(bytes, e.DataOffset, &inflated));
        EXPECT_EQ(inflated, content);
      }
    }
    // The last file's data must end where the directory begins, so no unaccounted bytes lie
    // between them.
    EXPECT_EQ(next, d.trailer.DirectoryOffset);
    EXPECT_EQ(stored, c.stored);
    const std::vector<std::string> files = tests::FilesBelow(folder);
    // Compared as sets, so the order of the entries does not matter here, while a file left out of
    // the archive or one added to it fails.
    EXPECT_EQ(names, std::set<std::string>(files.begin(), files.end()));
  }
}

// Guards the payload's text files against an editor or a checkout that rewrites them. An added
// last line end, changed line ends or a conversion to UTF-8 would each fail one of these checks.
TEST(ShippedPayload, ScriptAndLicenceKeepTheirBytes) {
  const std::string payload = tests::SourceDir() + "/payload";
  const std::string script = ReadFile(payload + "/setup.inf");
  EXPECT_EQ(script.size(), 500u);
  EXPECT_NE(script.back(), '\n');
  // The first LF must be the one in the first CR LF. A lone LF before it would give a smaller
  // position. With no line end at all both searches give npos, and npos is not npos + 1, so that
  // fails as well.
  EXPECT_EQ(script.find('\n'), script.find("\r\n") + 1);  // CR LF, not LF alone
  const std::string licence = ReadFile(payload + "/License.txt");
  EXPECT_NE(licence.find('\xA3'), std::string::npos);  // the pound sign in Windows-1252
  // The licence is in the payload twice, once for the setup to show and once as a file of the
  // default module; a change to one must be made to the other.
  EXPECT_EQ(ReadFile(payload + "/modules/default/license.txt"), licence);

  platform::IniProfile ini(script);
  EXPECT_EQ(ini.ReadSection("Comps"),
            (std::vector<std::string>{"Global Data", "Delphi 5 Components", "Sample Applications",
                                      "Help and Reference Files", "Source Code"}));
  EXPECT_EQ(ini.ReadString("General", "Root", ""), "[PROGRAMFILES]\\Tavra\\Component Suite");
}

// Sets each key to something other than its default, so a key that is read but not applied shows
// up. The second half reads a section that does not exist and expects the defaults.
TEST(ModulePacking, KeysOfTheModuleSection) {
  platform::IniProfile pack(
      "[D5]\r\nLevel=1\r\nStore= *.url ; READ?E.*;\r\nDirectory=plain\r\n"
      "DirectoryLevel=6\r\nEmptyPrefix=1\r\nPrefixLevel=0\r\n");
  tools::ModulePacking p = tools::ReadModulePacking(pack, "d5");  // any letter case
  EXPECT_EQ(p.level, 1);
  // The value " *.url ; READ?E.*;" is split at the semicolons, the spaces around a pattern are
  // trimmed, and the empty piece after the last semicolon is dropped. Letter case is kept as
  // written.
  EXPECT_EQ(p.store, (std::vector<std::string>{"*.url", "READ?E.*"}));
  EXPECT_FALSE(p.layout.compress_directory);
  EXPECT_EQ(p.layout.directory_level, 6);
  EXPECT_TRUE(p.layout.empty_prefix);
  EXPECT_EQ(p.layout.prefix_level, 0);

  tools::ModulePacking none = tools::ReadModulePacking(pack, "other");
  EXPECT_EQ(none.level, 9);
  EXPECT_TRUE(none.store.empty());
  EXPECT_TRUE(none.layout.compress_directory);
  EXPECT_EQ(none.layout.directory_level, 9);
  EXPECT_FALSE(none.layout.empty_prefix);
}

TEST(ModulePacking, ATypingErrorIsNamed) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"Levle=9", "pack.ini [m] Levle=9: unknown key"},
      {"Level=10", "pack.ini [m] Level=10: the level must be a digit from 0 to 9"},
      {"DirectoryLevel=", "the level must be a digit from 0 to 9"},
      {"EmptyPrefix=yes", "pack.ini [m] EmptyPrefix=yes: the value must be 0 or 1"},
      {"Directory=zip", "the value must be deflate or plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // One bad line in a section of its own, so the message can be due to nothing else.
    platform::IniProfile pack(std::string("[m]\n") + c.line + "\n");
    try {
      tools::ReadModulePacking(pack, "m");
      // Reached when nothing was raised. ADD_FAILURE records the failure without throwing, so
      // without this line a wrongly accepted value would pass the test unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const platform::Exception& e) {
      // A search and not a comparison, since some rows of the table give just the end of the
      // message.
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
    }
  }
}

TEST(PackModuleFolder, NamesBecomeWindowsNames) {
  TempFolder temp;
  WriteFile(temp.path() + "/caf\xC3\xA9.txt", "latte");  // UTF-8 on the host
  WriteFile(temp.path() + "/Sub Dir/Deeper/empty.dat", "");
  WriteFile(temp.path() + "/Sub Dir/a.URL", "[InternetShortcut]\r\n");
  tools::ModulePacking packing;
  // In lower case on purpose: a.URL below must still match it and be stored, so patterns have to
  // ignore letter case.
  packing.store = {"*.url"};
  const Decoded d = Decode(PackFolder(temp.path(), packing));
  ASSERT_EQ(d.entries.size(), 3u);
  // Files before folders, names in byte order, paths from the folder tree.
  EXPECT_EQ(d.entries[0].FileName.str(), "caf\xE9.txt");
  EXPECT_EQ(d.entries[0].FilePath.str(), "");
  EXPECT_EQ(d.entries[1].FileName.str(), "a.URL");
  EXPECT_EQ(d.entries[1].FilePath.str(), "\\Sub Dir\\");
  // Follows from the pattern "*.url"; without it the file would be deflated like its neighbours.
  EXPECT_TRUE(d.entries[1].Stored);
  EXPECT_EQ(d.entries[2].FileName.str(), "empty.dat");
  EXPECT_EQ(d.entries[2].FilePath.str(), "\\Sub Dir\\Deeper\\");
  // A file with no bytes still gets its entry, so it is made again on extraction.
  EXPECT_EQ(d.entries[2].FileSize, 0);
}

TEST(PackModuleFolder, RefusesNamesWindowsCannotHold) {
  // The first two names hold characters that Windows forbids in file names. The third is
  // well-formed UTF-8 but has no form in Windows-1252, which is a different refusal with its own
  // message.
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"what?.txt", "Windows cannot hold the name of"},
      {"a:b", "Windows cannot hold the name of"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "cannot be written in Windows-1252"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    // The file lies one folder down so that the check for "/sub/" can tell whether the message
    // gives the path and not just the name.
    WriteFile(temp.path() + "/sub/" + c.name, "x");
    try {
      PackFolder(temp.path(), tools::ModulePacking());
      ADD_FAILURE() << "accepted";
    } catch (const platform::Exception& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find("/sub/"), std::string::npos) << e.Message();
    }
  }
}

// A publisher's script that mksetup passes without a warning.
const char kScript[] =
    "[General]\r\nTitle=T\r\nRoot=[PROGRAMFILES]\\T\r\n[Comps]\r\nMain Files=app\r\n"
    "[Integration]\r\nHelpFiles=none\r\n";

// Builds a small payload for each row and lets ReadPayload accept or refuse it. Two rows hold
// names that differ in letter case alone, so the test needs a host file system that tells such
// names apart.
TEST(ReadPayload, ChecksThePartsAgainstEachOther) {
  const struct {
    const char* what;
    std::map<std::string, std::string> files;
    const char* message;  // "" when the payload is fine
  } cases[] = {
      {"complete", {{"setup.inf", kScript}, {"License.txt", ""}, {"modules/app/a", ""}}, ""},
      {"names in another letter case",
       {{"SETUP.INF", kScript}, {"license.TXT", ""}, {"Modules/APP/a", ""}}, ""},
      {"no script", {{"License.txt", ""}, {"modules/app/a", ""}}, "has no setup.inf"},
      {"no licence", {{"setup.inf", kScript}, {"modules/app/a", ""}}, "has no License.txt"},
      {"a module the script names is missing",
       {{"setup.inf", kScript}, {"License.txt", ""}, {"modules/ap/a", ""}},
       "[Comps] Main Files=app names no folder under modules/"},
      {"an empty [Comps] value",
       {{"setup.inf", "[Comps]\r\nMain Files=\r\n"}, {"License.txt", ""}, {"modules/app/a", ""}},
       "[Comps] Main Files= names no folder"},
      {"a module named like the script",
       {{"setup.inf", "[Comps]\r\nx=setup\r\n"}, {"License.txt", ""}, {"modules/Setup/a", ""}},
       "a module cannot be named like the resource SETUP"},
      {"two modules one resource",
       {{"setup.inf", kScript}, {"License.txt", ""}, {"modules/app/a", ""}, {"modules/App/b", ""}},
       "differ only in letter case"},
      {"a file among the modules",
       {{"setup.inf", kScript}, {"License.txt", ""}, {"modules/app/a", ""}, {"modules/notes.txt", ""}},
       "modules/ holds only module folders"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    for (const auto& [path, bytes] : c.files) WriteFile(temp.path() + "/" + path, bytes);
    std::ostringstream warnings;
    try {
      tools::Payload p = tools::ReadPayload(temp.path(), warnings);
      // Both outcomes are checked against the same column. A payload that is accepted must have an
      // empty message in its row, and one that is refused must not, so a wrong outcome fails on
      // either path.
      EXPECT_STREQ(c.message, "");
      ASSERT_EQ(p.modules.size(), 1u);
      // The resource name is the module folder's name in upper case, whether the folder is called
      // app or APP.
      EXPECT_EQ(p.modules[0].resource, "APP");
      EXPECT_EQ(warnings.str(), "");
    } catch (const platform::Exception& e) {
      ASSERT_STRNE(c.message, "") << e.Message();
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
    }
  }
}

TEST(ReadPayload, WarnsOfAModuleNoOneInstalls) {
  TempFolder temp;
  WriteFile(temp.path() + "/setup.inf", kScript);
  WriteFile(temp.path() + "/License.txt", "");
  WriteFile(temp.path() + "/modules/app/a", "");
  WriteFile(temp.path() + "/modules/extras/b", "");
  std::ostringstream warnings;
  // A module missing from [Comps] is a warning and not an error: it stays in the payload, so two
  // modules are counted.
  EXPECT_EQ(tools::ReadPayload(temp.path(), warnings).modules.size(), 2u);
  EXPECT_NE(warnings.str().find("modules/extras is not named in [Comps]"), std::string::npos)
      << warnings.str();
}

// Runs the built mksetup program on a small payload in a temporary folder of the test's own. The
// payload has a script, a licence and one module, app, with a single file. There is a stub for
// each target, and the output path lies in a folder of its own so that leftovers can be seen.
// Tests change the payload files before the run where they need another case.
class MksetupCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(payload_ + "/setup.inf", kScript);
    WriteFile(payload_ + "/License.txt", "Terms \xA3\r\n");
    // The length 5 is given because the content holds a NUL. It is also the size that the summary
    // test expects, "1 files, 5 bytes".
    WriteFile(payload_ + "/modules/app/bin/tool.exe", std::string("MZ\0\x01\xFF", 5));
    // A Linux program as far as mksetup looks: the ELF header of this
    // machine's programs.
    WriteFile(stub_, ReadFile("/proc/self/exe").substr(0, 64));
    // A stub for the --windows cases, built in memory, so these tests need no Windows program on
    // the machine.
    WriteFile(windows_stub_, tools::testing::MakeStub());
    WriteFile(output_ + ".keep", "");  // the output's folder exists
  }

  // Runs mksetup with these arguments and returns its exit code and both output streams. The
  // arguments are taken by value because the program's path is put in front of them.
  tests::RunResult Mksetup(std::vector<std::string> args) {
    args.insert(args.begin(), tests::BuildDir() + "/bin/mksetup");
    return tests::Run(args, "", {});
  }

  // Reads the resource block attached to a made setup. The offsets of its entries count from the
  // start of the file, so a resource is cut out of the whole file's bytes with substr(offset,
  // size).
  platform::posix::ResourceBlock Block(const std::string& path) {
    platform::posix::HostFileSource source(path);
    return platform::posix::ReadResourceBlock(source, path);
  }

  // Must stay the first member: members are initialised in the order of declaration, and the paths
  // below are built from it.
  TempFolder temp_;
  const std::string payload_ = temp_.path() + "/payload";
  const std::string stub_ = temp_.path() + "/stub";
  const std::string windows_stub_ = temp_.path() + "/stub.exe";
  const std::string output_ = temp_.path() + "/out/setup";
};

TEST_F(MksetupCommand, WrongCommandLinesShowTheUsage) {
  // Besides missing and surplus arguments, the rows cover options without their value, unknown
  // options, and --qt-module together with --windows, which is refused although the usage line
  // shows both.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {payload_},
      {payload_, output_, "extra"},
      {"--stub"},
      {"--level", "9", payload_, output_},
      {"--qt-module"},
      {"--resource-script", payload_, output_},
      {"--windows", "--stub"},
      {"--windows", "--qt-module", stub_, payload_, output_},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    tests::RunResult r = Mksetup(args);
    // Exit code 2 stands for a wrong command line; a payload or stub that is refused gives 1.
    EXPECT_EQ(r.exit_code, 2);
    // rfind with position 0 looks at the start of the text alone, so this asks whether the message
    // begins with "mksetup: ".
    EXPECT_EQ(r.err.rfind("mksetup: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("usage: mksetup [--windows] [--stub PROGRAM] [--qt-module FILE] PAYLOAD_FOLDER OUTPUT"),
              std::string::npos);
    EXPECT_FALSE(tests::Exists(output_));
  }
}

TEST_F(MksetupCommand, HelpAndVersion) {
  tests::RunResult r = Mksetup({"--help"});
  EXPECT_EQ(r.exit_code, 0);
  // Help that was asked for goes to standard output with exit code 0, whereas the usage after a
  // wrong command line goes to standard error.
  EXPECT_EQ(r.out.rfind("usage: mksetup [--windows] [--stub PROGRAM] [--qt-module FILE] PAYLOAD_FOLDER OUTPUT\n", 0), 0u);
  EXPECT_EQ(r.err, "");
  r = Mksetup({"--version"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "mksetup 1.0\n");
}

// Every refusal names the file at fault after "mksetup: ", writes nothing
// and leaves the payload as it was.
TEST_F(MksetupCommand, FailuresSayWhyAndLeaveNoOutput) {
  // A readable file that is no program at all, to tell "not a Linux program" apart from a missing
  // stub. It is refused as a Windows stub too.
  const std::string text_stub = temp_.path() + "/passwd";
  WriteFile(text_stub, "root:x:0:0:root:/root:/bin/bash\n");
  const std::string inf = payload_ + "/setup.inf";
  const struct {
    std::vector<std::string> args;
    std::string script;  // setup.inf for this case, or the fixture's when empty
    std::string named, message;
  } cases[] = {
      {{"--stub", stub_, temp_.path() + "/none", output_}, "", temp_.path() + "/none",
       "Payload folder not found"},
      {{"--stub", temp_.path() + "/nostub", payload_, output_}, "", temp_.path() + "/nostub",
       "stub program not found"},
      {{"--windows", payload_, output_}, "", "/setup-stub.exe", "stub program not found"},
      {{"--stub", stub_, payload_, temp_.path() + "/nofolder/setup"}, "", "nofolder", "Cannot"},
      {{"--stub", text_stub, payload_, output_}, "", text_stub, "not a Linux program"},
      {{"--stub", windows_stub_, payload_, output_}, "", windows_stub_,
       "a Windows program; make a Windows setup with --windows"},
      {{"--windows", "--stub", stub_, payload_, output_}, "", stub_, "not a Windows program"},
      {{"--windows", "--stub", text_stub, payload_, output_}, "", text_stub, "not a Windows program"},
      {{"--stub", stub_, payload_, inf}, "", inf, "the payload's own setup.inf"},
      {{"--windows", "--stub", windows_stub_, payload_, payload_ + "/License.txt"}, "",
       payload_ + "/License.txt", "the payload's own License.txt"},
      {{"--stub", stub_, payload_, payload_ + "/modules/app/bin/setup"}, "",
       payload_ + "/modules/app/bin/setup", "inside the payload's folder"},
      {{"--stub", stub_, payload_, payload_}, "", payload_, "a folder"},
      {{"--stub", stub_, payload_, output_}, " ", inf, "[Comps] names no module"},
      {{"--windows", "--stub", windows_stub_, payload_, output_}, "[General]\r\nTitle=T\r\n", inf,
       "[Comps] names no module"},
      {{"--stub", stub_, payload_, output_}, std::string("\xFF\xFE[\0C\0", 6), inf, "saved as UTF-16"},
      {{"--stub", stub_, payload_, output_}, "[General]\r\nTitle=Caf\xC3\xA9\r\nIcon=\xE2\x98\x83\r\n",
       inf + " line 3", "a character that Windows-1252 cannot write"},
      {{"--stub", stub_, payload_, output_}, "\xEF\xBB\xBF[Comps]\r\nA=app\xE9\r\n", inf,
       "begins with a UTF-8 mark but is not UTF-8 throughout"},
      {{"--stub", stub_, "--qt-module", temp_.path() + "/none.so", payload_, output_}, "",
       temp_.path() + "/none.so", "Qt front end module not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message + " " + ::testing::PrintToString(c.args));
    // Written anew for each row, so a script from the row before does not carry over.
    WriteFile(inf, c.script.empty() ? kScript : c.script);
    // Taken after the script is written and before the run, so a difference afterwards is
    // mksetup's doing.
    const std::vector<std::string> before = tests::FilesBelow(payload_);
    tests::RunResult r = Mksetup(c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.rfind("mksetup: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(tests::Exists(output_));
    EXPECT_EQ(tests::FilesBelow(payload_), before);
    // Some rows name the payload's own setup.inf or License.txt as the output. Comparing the file
    // names would not show an overwritten file, so the contents are compared as well.
    EXPECT_EQ(ReadFile(inf), c.script.empty() ? kScript : c.script);
    EXPECT_EQ(ReadFile(payload_ + "/License.txt"), "Terms \xA3\r\n");
  }
  // Nothing is left of the packed parts.
  EXPECT_EQ(tests::FilesBelow(temp_.path() + "/out"), std::vector<std::string>{"setup.keep"});
}

// The setup reads its script as Windows-1252: one saved as UTF-8 is
// attached converted, one in Windows-1252 as it is.
TEST_F(MksetupCommand, AScriptInUtf8IsAttachedInWindows1252) {
  // The same script in two encodings: e with an acute accent is E9 here and C3 A9 in UTF-8, the
  // euro sign 80 here and E2 82 AC there.
  const std::string ansi = "[General]\r\nTitle=Caf\xE9 \x80\r\n[Comps]\r\nMain=app\r\n";
  const std::string utf8 = "[General]\r\nTitle=Caf\xC3\xA9 \xE2\x82\xAC\r\n[Comps]\r\nMain=app\r\n";
  // The third form has the UTF-8 mark in front. It must yield the same resource as the others, so
  // the mark itself may not reach the setup.
  for (const std::string& script : {ansi, utf8, "\xEF\xBB\xBF" + utf8}) {
    SCOPED_TRACE(script);
    WriteFile(payload_ + "/setup.inf", script);
    tests::RunResult r = Mksetup({"--stub", stub_, payload_, output_});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string out = ReadFile(output_);
    std::map<std::string, std::string> resources;
    for (const auto& e : Block(output_).entries) resources[e.name] = out.substr(e.offset, e.size);
    EXPECT_EQ(resources["SETUP"], ansi);
    // The conversion is made for the attached copy; the publisher's file keeps its encoding.
    EXPECT_EQ(ReadFile(payload_ + "/setup.inf"), script);
  }
}

// The setup shows its licence as Windows-1252: one saved as UTF-8 is
// attached converted; UTF-16, or a character outside Windows-1252, is
// refused with its line and nothing is written.
TEST_F(MksetupCommand, ALicenceInUtf8IsAttachedInWindows1252) {
  const std::string ansi = "Acme Notes 2.0 \x96 Licence\r\n\xA9 2024 Acme\r\n";
  const std::string utf8 = "Acme Notes 2.0 \xE2\x80\x93 Licence\r\n\xC2\xA9 2024 Acme\r\n";
  for (const std::string& licence : {ansi, utf8, "\xEF\xBB\xBF" + utf8}) {
    SCOPED_TRACE(licence);
    WriteFile(payload_ + "/License.txt", licence);
    tests::RunResult r = Mksetup({"--stub", stub_, payload_, output_});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The summary prints the licence's first line in UTF-8 whichever way the file was saved, so
    // the dash that is 96 in the Windows-1252 file appears as E2 80 93.
    EXPECT_NE(r.out.find("Licence \"Tavra Development License\": Acme Notes 2.0 \xE2\x80\x93 "
                         "Licence\n"),
              std::string::npos)
        << r.out;
    const std::string out = ReadFile(output_);
    std::map<std::string, std::string> resources;
    for (const auto& e : Block(output_).entries) resources[e.name] = out.substr(e.offset, e.size);
    EXPECT_EQ(resources["LICENSE"], ansi);
    EXPECT_EQ(ReadFile(payload_ + "/License.txt"), licence);
  }
  const struct {
    std::string licence, message;
  } refused[] = {
      {std::string("\xFF\xFE" "A\0c\0", 6), "License.txt: saved as UTF-16"},
      {"Terms\r\n\xE2\x98\x83 snow\r\n", "License.txt line 2: a character that Windows-1252 "
                                           "cannot write (the setup shows its licence as "
                                           "Windows-1252)"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    // The loop above left a setup at this path; without removing it the check that nothing was
    // written would fail.
    std::filesystem::remove(output_);
    WriteFile(payload_ + "/License.txt", c.licence);
    tests::RunResult r = Mksetup({"--windows", "--stub", windows_stub_, payload_, output_});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("mksetup: " + payload_ + "/" + c.message), std::string::npos) << r.err;
    EXPECT_FALSE(tests::Exists(output_));
  }
}

// A misspelt macro would reach the machine as a folder name and fail there.
TEST_F(MksetupCommand, AnUnknownMacroIsRefusedByName) {
  WriteFile(payload_ + "/setup.inf",
            "[General]\r\nTitle=T\r\nRoot=[PROGRAMFILE]\\Acme\r\n[Comps]\r\nMain=app\r\n");
  // Run for both targets, since the script must be refused whichever stub is used. Nothing is
  // written in the first round, so the second starts clean.
  for (bool windows : {false, true}) {
    std::vector<std::string> args = {"--stub", windows ? windows_stub_ : stub_, payload_, output_};
    if (windows) args.insert(args.begin(), "--windows");
    tests::RunResult r = Mksetup(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("mksetup: " + payload_ + "/setup.inf line 3: [General] "
                         "Root=[PROGRAMFILE]\\Acme: unknown folder macro [PROGRAMFILE]"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(tests::Exists(output_));
  }
}

// Warnings go to standard error and the setup is made; the summary goes to
// standard output.
TEST_F(MksetupCommand, WarnsAndSumsUpBeforeWriting) {
  // Leaves out the [General] and [Integration] sections of kScript, which is what brings up the
  // two warnings. It also explains the empty title and the empty install root in the summary.
  WriteFile(payload_ + "/setup.inf", "[Comps]\r\nMain=app\r\n");
  tests::RunResult r = Mksetup({"--stub", stub_, payload_, output_});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("mksetup: warning: setup.inf: [General] has no Title"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("mksetup: warning: setup.inf: the help phase would register tavrad3.hlp"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.rfind("Setup of \"\"\n  Install root: \n  Module Main (app): 1 files, 5 bytes\n",
                        0),
            0u)
      << r.out;
  EXPECT_TRUE(tests::Exists(output_));
}

TEST_F(MksetupCommand, TheSameFolderGivesTheSameBytes) {
  for (bool windows : {false, true}) {
    SCOPED_TRACE(windows ? "Windows" : "Linux");
    std::vector<std::string> args = {"--stub", windows ? windows_stub_ : stub_, payload_};
    if (windows) args.insert(args.begin(), "--windows");
    std::vector<std::string> first = args, second = args;
    // The two outputs have different names, so the bytes may depend neither on the time of the run
    // nor on the name of the output.
    first.push_back(output_ + "1");
    second.push_back(output_ + "2");
    ASSERT_EQ(Mksetup(first).exit_code, 0);
    ASSERT_EQ(Mksetup(second).exit_code, 0);
    EXPECT_EQ(ReadFile(output_ + "1"), ReadFile(output_ + "2"));
  }
}

// FindResourceA reads "#5" as the number 5: such a module could never be
// found by the Windows program (the Linux one finds it by its text).
TEST_F(MksetupCommand, AModuleNamedLikeANumberIsRefusedForWindows) {
  WriteFile(payload_ + "/setup.inf", "[Comps]\r\nMain=app\r\nMore=#5\r\n");
  WriteFile(payload_ + "/modules/#5/f", "");
  tests::RunResult r = Mksetup({"--windows", "--stub", windows_stub_, payload_, output_});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("mksetup: " + payload_ + "/modules/#5: Windows reads a resource name "
                       "starting with # as a number"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(tests::Exists(output_));
  // The same payload is accepted for Linux. This run comes last because it writes the output whose
  // absence is checked just before.
  EXPECT_EQ(Mksetup({"--stub", stub_, payload_, output_}).exit_code, 0);
}

TEST_F(MksetupCommand, MakesAWindowsSetupFromTheStub) {
  WriteFile(payload_ + "/modules/app/Caf\xC3\xA9/read me.txt", "hello");
  tests::RunResult r = Mksetup({"--windows", "--stub", windows_stub_, payload_, output_ + ".exe"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const tools::testing::Program setup = tools::testing::ReadProgram(ReadFile(output_ + ".exe"));
  // A copy, because operator[] below needs a map that is not const. If there is no GLOBAL type,
  // at() throws and the test fails here.
  std::map<std::string, std::string> resources = setup.resources.at("GLOBAL");
  // One type of resource and no more: a Windows setup carries no FRONTEND entry, unlike one for
  // Linux.
  ASSERT_EQ(setup.resources.size(), 1u);
  ASSERT_EQ(resources.size(), 3u);
  EXPECT_EQ(resources["SETUP"], ReadFile(payload_ + "/setup.inf"));
  EXPECT_EQ(resources["LICENSE"], ReadFile(payload_ + "/License.txt"));
  // The payload has no pack.ini, so the module must come out exactly as the default packing makes
  // it.
  EXPECT_EQ(resources["APP"], PackFolder(payload_ + "/modules/app", tools::ModulePacking()));
  const Decoded app = Decode(resources["APP"]);
  ASSERT_EQ(app.entries.size(), 2u);
  // Entries follow the byte order of the names, and "C" (43) comes before "b" (62), so the Caf
  // folder is entry 0 and bin is entry 1.
  EXPECT_EQ(RelativePath(app.entries[1]), "bin/tool.exe");
  EXPECT_EQ(RelativePath(app.entries[0]), "Caf\xE9/read me.txt");
}

TEST_F(MksetupCommand, AttachesEveryResourceToTheStub) {
  tests::RunResult r = Mksetup({"--stub", stub_, payload_, output_});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string out = ReadFile(output_);
  const std::string stub = ReadFile(stub_);
  EXPECT_EQ(out.substr(0, stub.size()), stub);

  platform::posix::ResourceBlock block = Block(output_);
  ASSERT_TRUE(block.present);
  // The block begins right behind the stub, here at 64, the length of the ELF header that SetUp
  // copies.
  EXPECT_EQ(block.start, stub.size());
  std::map<std::string, std::string> resources;
  for (const auto& e : block.entries) {
    // Skipped because its presence depends on the build; counting it would make the number of
    // resources differ from one build to another.
    if (e.type == "FRONTEND") continue;  // the build's Qt front end module, checked below
    EXPECT_EQ(e.type, "GLOBAL");
    resources[e.name] = out.substr(e.offset, e.size);
  }
  ASSERT_EQ(resources.size(), 3u);
  EXPECT_EQ(resources["SETUP"], ReadFile(payload_ + "/setup.inf"));
  EXPECT_EQ(resources["LICENSE"], ReadFile(payload_ + "/License.txt"));
  const Decoded app = Decode(resources["APP"]);
  ASSERT_EQ(app.entries.size(), 1u);
  EXPECT_EQ(RelativePath(app.entries[0]), "bin/tool.exe");

  // Made again from its own output, the setup carries one block, not two.
  r = Mksetup({"--stub", output_, payload_, output_});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Stub and output are the same path in this run, so it also shows that the stub is read before
  // its file is replaced.
  EXPECT_EQ(ReadFile(output_), out);
}

// The Qt front end module goes in as resource QT of type FRONTEND: the one
// named, else the build's beside mksetup, when there is one.
TEST_F(MksetupCommand, AttachesTheQtFrontEndModule) {
  const std::string module = temp_.path() + "/module.so";
  WriteFile(module, ReadFile(MKSETUP_TEST_MODULE));
  // The module that mksetup takes when none is named. A build may lack it, so the second row
  // expects either its bytes or no module at all.
  const std::string beside = tests::BuildDir() + "/bin/setup-qt.so";
  const struct {
    std::vector<std::string> options;
    std::string expected;  // empty: none attached
  } cases[] = {
      {{"--qt-module", module}, ReadFile(module)},
      {{}, tests::Exists(beside) ? ReadFile(beside) : ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--stub", stub_};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {payload_, output_});
    tests::RunResult r = Mksetup(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string out = ReadFile(output_);
    std::string attached;
    // Counted as well as compared, since a second FRONTEND entry would simply overwrite the bytes
    // of the first.
    int modules = 0;
    for (const auto& e : Block(output_).entries) {
      if (e.type != "FRONTEND") continue;
      ++modules;
      EXPECT_EQ(e.name, "QT");
      attached = out.substr(e.offset, e.size);
    }
    EXPECT_EQ(modules, c.expected.empty() ? 0 : 1);
    // EXPECT_TRUE on the comparison keeps a failure from printing two whole shared objects, as
    // EXPECT_EQ would.
    EXPECT_TRUE(attached == c.expected);
  }
}
// What is not a module of ours is refused, naming the file and why, before
// anything is written: a cut copy, another shared object, garbage.
TEST_F(MksetupCommand, RefusesAQtModuleThatIsNotOne) {
  // A real module, from which two rows are cut. Half of it still has its header and fails further
  // on, while 40 bytes are less than the 64 of a 64-bit ELF header. In the garbage row the literal
  // is split after \x7F, since the E would otherwise join the escape.
  const std::string module = ReadFile(MKSETUP_TEST_MODULE);
  const struct {
    const char* what;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"cut", module.substr(0, module.size() / 2), "it is cut short: "},
      {"garbage", "\x7F" "ELF but nothing more", "its ELF class is unknown"},
      {"a header alone", module.substr(0, 40), "it is cut short: its ELF header is not whole"},
      {"text", "#!/bin/sh\necho not a module\n", "it is no ELF file"},
      {"another object", ReadFile(MKSETUP_TEST_OTHER_OBJECT),
       "it does not export the module's entry function setup_qt_module"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a file of its own name, so the message can be checked for the path of the very
    // file that was passed.
    const std::string file = temp_.path() + "/" + c.what + ".so";
    WriteFile(file, c.bytes);
    tests::RunResult r = Mksetup({"--stub", stub_, "--qt-module", file, payload_, output_});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("mksetup: " + file +
                         ": not a Qt front end module of this setup program: " + c.why),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(tests::Exists(output_));
  }
}

}  // namespace
