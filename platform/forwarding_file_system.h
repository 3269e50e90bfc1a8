#ifndef PLATFORM_FORWARDING_FILE_SYSTEM_H_
#define PLATFORM_FORWARDING_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace platform {

// A file that passes every call on to another. A decorator derives from
// it and overrides just the calls it changes.
class ForwardingFile : public File {
 public:
  explicit ForwardingFile(std::unique_ptr<File> target) : target_(std::move(target)) {}

  size_t Read(void* buffer, size_t n) override { return target_->Read(buffer, n); }
  void Write(const void* buffer, size_t n) override { target_->Write(buffer, n); }
  void Seek(int64_t offset) override { target_->Seek(offset); }
  int64_t Position() override { return target_->Position(); }
  int64_t Size() override { return target_->Size(); }
  void Sync() override { target_->Sync(); }

 protected:
  File& target() { return *target_; }

 private:
  std::unique_ptr<File> target_;
};

// A file system that passes every call on to another, for a decorator to
// override just the calls it changes: a test's disk that fills up at the
// third write is a Created that wraps the real file in a ForwardingFile
// whose Write raises the third time; the run's report notes each folder made.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& target) : target_(target) {}

  std::unique_ptr<File> CreateFile(const std::string& path) override {
    Creating(path);
    return Created(path, target_.CreateFile(path));
  }
  std::unique_ptr<File> OpenFile(const std::string& path, ShareMode share) override {
    return target_.OpenFile(path, share);
  }
  std::unique_ptr<File> OpenFileReadWrite(const std::string& path, ShareMode share) override {
    return target_.OpenFileReadWrite(path, share);
  }
  void ReplaceFile(const std::string& path, const std::string& data) override {
    target_.ReplaceFile(path, data);
  }
  Status DeleteFile(const std::string& path) override { return target_.DeleteFile(path); }
  bool FileExists(const std::string& path) override { return target_.FileExists(path); }
  bool FolderExists(const std::string& path) override { return target_.FolderExists(path); }
  Status CreateFolder(const std::string& path) override {
    CreatingFolder(path);
    Status made = target_.CreateFolder(path);
    if (made) CreatedFolder(path);
    return made;
  }
  Status RemoveFolder(const std::string& path) override { return target_.RemoveFolder(path); }
  bool IsPrivateFolder(const std::string& path) override { return target_.IsPrivateFolder(path); }
  bool LeadsOutOf(const std::string& path, const std::string& folder) override {
    return target_.LeadsOutOf(path, folder);
  }
  // The target's folder, whose files pass through Created too.
  std::unique_ptr<Folder> OpenFolder(const std::string& path, const std::string& root) override {
    std::unique_ptr<Folder> folder = target_.OpenFolder(path, root);
    if (!folder) return nullptr;
    return std::make_unique<WatchedFolder>(*this, std::move(folder));
  }
  bool LeavesSystem(const std::string& path) override { return target_.LeavesSystem(path); }
  Status SetCurrentFolder(const std::string& path) override {
    return target_.SetCurrentFolder(path);
  }
  std::string CurrentFolder() override { return target_.CurrentFolder(); }
  std::unique_ptr<FindHandle> FindFirst(const std::string& pattern, uint32_t attr_mask,
                                        FindData* first) override {
    return target_.FindFirst(pattern, attr_mask, first);
  }
  std::string TempPath() override { return target_.TempPath(); }
  std::string WindowsFolder() override { return target_.WindowsFolder(); }
  std::string SystemFolder() override { return target_.SystemFolder(); }

 protected:
  FileSystem& target() { return target_; }
  // Every file made through this file system, by CreateFile or in a folder
  // from OpenFolder, passes here under its full path: a decorator that
  // watches or wraps the files made overrides this alone.
  virtual std::unique_ptr<File> Created(const std::string& path, std::unique_ptr<File> file) {
    (void)path;
    return file;
  }
  // The same path, before the file is made: for a decorator that must act
  // first (a journal written ahead). Raising here stops the file being made.
  virtual void Creating(const std::string& path) { (void)path; }
  // Every folder made through this file system, by CreateFolder or in a
  // folder from OpenFolder, passes here under its full path before it is
  // made, and once more when it was.
  virtual void CreatingFolder(const std::string& path) { (void)path; }
  virtual void CreatedFolder(const std::string& path) { (void)path; }

 private:
  class WatchedFolder : public Folder {
   public:
    WatchedFolder(ForwardingFileSystem& owner, std::unique_ptr<Folder> target)
        : owner_(owner), target_(std::move(target)) {}
    const std::string& Path() const override { return target_->Path(); }
    std::unique_ptr<File> CreateFile(const std::string& name) override {
      const std::string path = Path() + "\\" + name;
      owner_.Creating(path);
      return owner_.Created(path, target_->CreateFile(name));
    }
    std::unique_ptr<Folder> CreateFolder(const std::string& name) override {
      const std::string path = Path() + "\\" + name;
      owner_.CreatingFolder(path);
      std::unique_ptr<Folder> made = target_->CreateFolder(name);
      if (!made) return nullptr;
      owner_.CreatedFolder(path);
      return std::make_unique<WatchedFolder>(owner_, std::move(made));
    }
    std::unique_ptr<File> OpenFile(const std::string& name, ShareMode share) override {
      return target_->OpenFile(name, share);
    }

   private:
    ForwardingFileSystem& owner_;
    std::unique_ptr<Folder> target_;
  };

  FileSystem& target_;
};

}  // namespace platform

#endif  // PLATFORM_FORWARDING_FILE_SYSTEM_H_
