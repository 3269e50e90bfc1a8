#include "archive/zlb_check.h"

#include <zlib.h>

#include <memory>

#include "platform/exception.h"

namespace archive {
namespace {

// A written file that keeps only the CRC-32 and the size of what it received.
class CrcSink : public platform::File {
 public:
  explicit CrcSink(uint32_t* crc) : crc_(crc) { *crc_ = 0; }
  size_t Read(void*, size_t) override { return 0; }
  void Write(const void* buffer, size_t n) override {
    *crc_ = static_cast<uint32_t>(crc32(*crc_, static_cast<const Bytef*>(buffer), static_cast<uInt>(n)));
    size_ += static_cast<int64_t>(n);
  }
  void Seek(int64_t) override {}
  int64_t Position() override { return size_; }
  int64_t Size() override { return size_; }
  void Sync() override {}

 private:
  uint32_t* crc_;
  int64_t size_ = 0;
};

// Reads the archive from `files`; every folder exists and every file made
// is a CrcSink, so an extraction writes nothing.
class CheckingFileSystem : public platform::FileSystem {
 public:
  explicit CheckingFileSystem(platform::FileSystem& files) : files_(files) {}
  uint32_t last_crc = 0;

  std::unique_ptr<platform::File> CreateFile(const std::string&) override {
    return std::make_unique<CrcSink>(&last_crc);
  }
  std::unique_ptr<platform::File> OpenFile(const std::string& path, platform::ShareMode share) override {
    return files_.OpenFile(path, share);
  }
  std::unique_ptr<platform::File> OpenFileReadWrite(const std::string& path,
                                                    platform::ShareMode) override {
    throw platform::Exception("Cannot open file \"" + path + "\". Checking writes nothing");
  }
  bool DeleteFile(const std::string&) override { return false; }
  bool RenameFile(const std::string&, const std::string&) override { return false; }
  bool FileExists(const std::string& path) override { return files_.FileExists(path); }
  bool FolderExists(const std::string&) override { return true; }
  bool CreateFolder(const std::string&) override { return true; }
  bool RemoveFolder(const std::string&) override { return false; }
  bool SetCurrentFolder(const std::string&) override { return false; }
  std::string CurrentFolder() override { return files_.CurrentFolder(); }
  std::unique_ptr<platform::FindHandle> FindFirst(const std::string&, uint32_t,
                                                  platform::FindData*) override {
    return nullptr;
  }
  std::string TempPath() override { return files_.TempPath(); }
  std::string WindowsFolder() override { return files_.WindowsFolder(); }
  std::string SystemFolder() override { return files_.SystemFolder(); }

 private:
  platform::FileSystem& files_;
};

}  // namespace

void TestArchive(platform::FileSystem& files, const std::string& archive_file,
                 const TProgressEvent& progress) {
  CheckingFileSystem checking(files);
  TZLBArchive reader(checking);
  reader.ExtractWithPath = true;  // an unsafe folder fails here as it would on extraction
  reader.OnProgress = progress;
  reader.OpenArchive(archive_file);
  int index = 0;
  reader.OnFileExtracted = [&](const std::string&) {
    TZLBEntry entry;
    reader.GetEntry(index, entry);
    if (checking.last_crc != entry.FileCRC) throw platform::Exception(FileIsCorrupt(index));
    ++index;
  };
  reader.ExtractAll("C:\\");
}

}  // namespace archive
