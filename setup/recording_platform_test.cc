#include "setup/recording_platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive/crc32.h"
#include "platform/exception.h"
#include "platform/file_profiles.h"
#include "platform/testing/file_contents.h"
#include "platform/testing/forwarding_file_system.h"
#include "platform/testing/memory_registry.h"
#include "platform/testing/memory_resources.h"
#include "platform/testing/recording_process.h"
#include "platform/testing/recording_shell.h"
#include "platform/testing/refusing_startup.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/temp_prefix.h"
#include "setup/record_uninstall.h"
#include "setup/run_report.h"

namespace setup {
namespace {

const char kRecordFolder[] = "C:\\windows\\Installer\\Product\\";
const char kFile[] = "C:\\dir\\f.bin";

// The disk under the recording platform. With `unreadable`, no file can be
// read once it has been written: a record that needs to read a file back
// cannot note it. With `full`, the first write to each file made fails
// after putting half of its bytes.
class Disk : public platform::testing::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::unique_ptr<platform::File> OpenFile(const std::string& path,
                                           platform::ShareMode share) override {
    // Refuses just the paths already written, so an older file can still be read for its kept copy
    // before the run writes over it.
    if (unreadable && written_.count(path)) throw platform::Exception("no reading " + path);
    return ForwardingFileSystem::OpenFile(path, share);
  }
  std::unique_ptr<platform::File> OpenFileReadWrite(const std::string& path,
                                                    platform::ShareMode share) override {
    // Goes through Created so that an opened file is marked and guarded just like a new one.
    return Created(path, ForwardingFileSystem::OpenFileReadWrite(path, share));
  }
  void ReplaceFile(const std::string& path, const std::string& data) override {
    written_.insert(path);
    ForwardingFileSystem::ReplaceFile(path, data);
  }
  bool unreadable = false;
  bool full = false;

 protected:
  std::unique_ptr<platform::File> Created(const std::string& path,
                                          std::unique_ptr<platform::File> file) override {
    // Without this test a full disk would also fail the writes of the record, which lies under
    // C:\windows.
    if (path.rfind("C:\\dir\\", 0) != 0) return file;  // the record's own
    written_.insert(path);
    return std::make_unique<GuardedFile>(std::move(file), *this);
  }

 private:
  class GuardedFile : public platform::testing::ForwardingFile {
   public:
    GuardedFile(std::unique_ptr<platform::File> target, const Disk& disk)
        : ForwardingFile(std::move(target)), disk_(disk) {}
    size_t Read(void* buffer, size_t n) override {
      if (disk_.unreadable) throw platform::Exception("no reading");
      return ForwardingFile::Read(buffer, n);
    }
    void Write(const void* buffer, size_t n) override {
      if (disk_.full && !filled_) {
        // Set for this file alone and before the throw: its first write fails, later ones pass.
        filled_ = true;
        ForwardingFile::Write(buffer, n / 2);
        throw platform::Exception("There is not enough space on the disk.");
      }
      ForwardingFile::Write(buffer, n);
    }

   private:
    const Disk& disk_;
    bool filled_ = false;
  };
  std::set<std::string> written_;
};

class RecordingPlatformTest : public ::testing::Test {
 protected:
  RecordingPlatformTest() { EXPECT_TRUE(prefix_.files().CreateFolder("C:\\dir")); }

  // The "written" entries of the record, as path, size and CRC.
  std::vector<std::vector<std::string>> Written() {
    std::vector<RecordEntry> entries;
    EXPECT_TRUE(ReadRecord(prefix_.files(), kRecordFolder, &entries));
    std::vector<std::vector<std::string>> written;
    for (const RecordEntry& entry : entries) {
      if (entry.kind == "written") written.push_back(entry.fields);
    }
    return written;
  }
  // The entry a file of `bytes` at `path` should have.
  static std::vector<std::string> Entry(const std::string& path, const std::string& bytes) {
    char crc[9];
    // The record's fields are compared as text, so the digits must be lower case and padded to
    // eight.
    std::snprintf(crc, sizeof crc, "%08x", archive::Crc32(0, bytes.data(), bytes.size()));
    return {path, std::to_string(bytes.size()), crc};
  }

  platform::testing::TempPrefix prefix_;
  platform::testing::MemoryRegistry registry_;
  platform::testing::MemoryResources resources_;
  platform::testing::RecordingProcess process_;
  platform::testing::RefusingStartup startup_;
};

// The size and CRC noted for a file are those of what it holds when it is
// closed, however it was written. A file made empty and written in order
// from its start is noted without reading it back (the disk refuses that
// here); one written any other way is read back.
TEST_F(RecordingPlatformTest, NotesWhatEachFileHoldsWhenClosed) {
  struct Case {
    const char* name;
    std::string before;  // the file's bytes before the run, if any
    // False is the strict setting: a read-back then throws inside ~RecordedFile, which swallows it
    // and notes nothing, so the "written" entry is missing. True merely allows the read.
    bool reads_back;
    bool full;
    // Must close the file before it returns, since the note is made on closing.
    std::function<void(platform::FileSystem&)> write;
  };
  using platform::File;
  // The empty write in the middle must change neither the running CRC nor the size: 3 + 0 + 5 = 8
  // bytes.
  const auto pieces = [](File& f) {
    f.Write("abc", 3);
    f.Write("", 0);
    f.Write("defgh", 5);
  };
  const Case cases[] = {
      {"made, written in pieces", "", false, false,
       [&](platform::FileSystem& fs) { pieces(*fs.CreateFile(kFile)); }},
      {"made over an older file", "an older and longer file", false, false,
       [&](platform::FileSystem& fs) { pieces(*fs.CreateFile(kFile)); }},
      {"made in an opened folder", "", false, false,
       [&](platform::FileSystem& fs) { pieces(*fs.OpenFolder("C:\\dir", "C:\\")->CreateFile("f.bin")); }},
      {"made in a folder made in an opened one", "", false, false,
       [&](platform::FileSystem& fs) {
         pieces(*fs.OpenFolder("C:\\dir", "C:\\")->CreateFolder("sub")->CreateFile("f.bin"));
       }},
      {"a part written again", "", true, false,
       [](platform::FileSystem& fs) {
         std::unique_ptr<File> f = fs.CreateFile(kFile);
         f->Write("0123456789", 10);
         // Leaves the end at 10, so the running CRC no longer counts. The file stays 10 bytes
         // long, where adding up the writes would give 12.
         f->Seek(3);
         f->Write("xy", 2);
       }},
      {"read, then written on", "", true, false,
       [](platform::FileSystem& fs) {
         std::unique_ptr<File> f = fs.CreateFile(kFile);
         f->Write("abc", 3);
         f->Seek(0);
         char got[3];
         f->Read(got, 3);
         // Lands at the end again, but order once lost is not regained, so the file is still read
         // back.
         f->Write("def", 3);
       }},
      {"written past its end", "", true, false,
       [](platform::FileSystem& fs) {
         std::unique_ptr<File> f = fs.CreateFile(kFile);
         // The size so far is 0, so this breaks the order: the file becomes 7 bytes long with only
         // 3 passed to Write.
         f->Seek(4);
         f->Write("abc", 3);
       }},
      {"an older file opened and written shorter", "an older and longer file", true, false,
       [](platform::FileSystem& fs) {
         // RecordedFile is told the file was not made empty, so it reads it back however the
         // writes go.
         fs.OpenFileReadWrite(kFile, platform::ShareMode::kExclusive)->Write("new", 3);
       }},
      {"the disk full in the middle of a write", "", true, true,
       [](platform::FileSystem& fs) {
         std::unique_ptr<File> f = fs.CreateFile(kFile);
         // Disk puts 4 of the 8 bytes and throws. The write never reaches the CRC step, and
         // closing the file notes the 4 bytes found there.
         EXPECT_THROW(f->Write("abcdefgh", 8), platform::Exception);
       }},
      {"replaced whole", "an older file", false, false,
       [](platform::FileSystem& fs) { fs.ReplaceFile(kFile, "the new bytes"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The path is picked by the case's name, so renaming that case or adding one that writes
    // elsewhere means changing this line too.
    const std::string path =
        std::string(c.name).find("made in a folder made") == 0 ? "C:\\dir\\sub\\f.bin" : kFile;
    // Written past both Disk and the record, so it counts as a file from before the run.
    if (!c.before.empty()) platform::testing::WriteWholeFile(prefix_.files(), path, c.before);
    {
      Disk disk(prefix_.files());
      platform::FileProfiles profiles(disk);
      platform::testing::RecordingShell shell(disk);
      platform::Platform target{disk, registry_, resources_, profiles, shell, process_, startup_};
      RecordingPlatform recording(target);
      // Comes before the flags are set; while the record is closed, files pass through without a
      // note.
      recording.record().Open(kRecordFolder);
      disk.unreadable = !c.reads_back;
      disk.full = c.full;
      c.write(recording.platform().files);
      disk.unreadable = disk.full = false;
    }
    const std::string bytes = platform::testing::ReadWholeFile(prefix_.files(), path);
    const std::vector<std::vector<std::string>> written = Written();
    // Ends the whole test, clean-up included, because later cases would start from this one's
    // leftovers.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], Entry(path, bytes));
    // Each case starts again from no record and no file.
    EXPECT_TRUE(prefix_.files().DeleteFile(path));
    EXPECT_TRUE(prefix_.files().DeleteFile(std::string(kRecordFolder) + "record.txt"));
    // Copies exist just where an older file was replaced, so the results are not checked.
    for (int copy = 1; copy <= 2; ++copy)
      prefix_.files().DeleteFile(std::string(kRecordFolder) + std::to_string(copy) + ".old");
    prefix_.files().RemoveFolder("C:\\dir\\sub");
  }
}

// A file's "written" line waits for the next entry. A run killed meanwhile
// leaves the file with its "file" line alone, and the uninstall takes it for
// the run's: it removes a file the run made and gives an overwritten one its
// old bytes back, even though both were written in full.
TEST_F(RecordingPlatformTest, AKillWhileAWrittenLineWaitsLeavesTheFileToTheUninstall) {
  const std::string made = "C:\\dir\\new.txt", mine = "C:\\dir\\mine.txt";
  const std::string journal = std::string(kRecordFolder) + "record.txt";
  for (size_t killed_after : {1u, 2u}) {
    SCOPED_TRACE(killed_after);
    platform::testing::WriteWholeFile(prefix_.files(), mine, "the user's own");
    Disk disk(prefix_.files());
    platform::FileProfiles profiles(disk);
    platform::testing::RecordingShell shell(disk);
    platform::Platform target{disk, registry_, resources_, profiles, shell, process_, startup_};
    // As another process would see it, beside the record that holds it open.
    auto on_disk = [&] { return platform::testing::ReadHostFile(prefix_.HostPath(journal)); };
    auto written_lines = [](const std::string& text) {
      size_t n = 0;
      for (size_t at = 0; (at = text.find("\nwritten\t", at)) != std::string::npos; ++at) ++n;
      return n;
    };
    std::string at_the_kill;
    {
      RecordingPlatform recording(target);
      recording.record().Open(kRecordFolder);
      size_t files = 0;
      for (const std::string& path : {made, mine}) {
        if (files == killed_after) break;
        recording.platform().files.CreateFile(path)->Write("installed", 9);
        EXPECT_EQ(written_lines(on_disk()), files++) << "the last one's waits";
      }
      at_the_kill = on_disk();
    }
    EXPECT_EQ(Written().size(), killed_after) << "all there once the record is closed";
    platform::testing::WriteWholeFile(prefix_.files(), journal, at_the_kill);
    std::vector<RecordEntry> entries;
    ASSERT_TRUE(ReadRecord(prefix_.files(), kRecordFolder, &entries));
    RunReport report;
    UninstallRecorded(target, InstallationPlan{}, false, kRecordFolder, entries, report);
    EXPECT_FALSE(prefix_.files().FileExists(made));
    EXPECT_EQ(platform::testing::ReadWholeFile(prefix_.files(), mine), "the user's own");
    EXPECT_FALSE(prefix_.files().FolderExists(kRecordFolder));
  }
}

}  // namespace
}  // namespace setup
