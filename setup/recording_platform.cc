#include "setup/recording_platform.h"

#include <exception>
#include <utility>
#include <vector>

#include "archive/crc32.h"
#include "platform/exception.h"
#include "platform/forwarding_shell_link.h"

namespace setup {

namespace {

// Notes the file's content when it is closed, so that the uninstall can tell
// a file the user changed since from the one the run left. A file closed
// without that note (the run killed while writing it) is the run's own.
// A file made empty here and written in order from its start holds what
// passed through Write: its CRC is taken on the way and nothing is read
// back. Any other file is read back when it is closed.
class RecordedFile : public platform::ForwardingFile {
 public:
  RecordedFile(std::unique_ptr<platform::File> target, std::string path, InstallRecord& record,
               bool made_empty)
      : ForwardingFile(std::move(target)),
        path_(std::move(path)),
        record_(record),
        in_order_(made_empty) {}
  // Read back through the open file: nobody may open it beside us.
  ~RecordedFile() override {
    try {
      if (!in_order_) {
        target().Seek(0);
        crc_ = ContentCrc(target(), &size_);
      }
      record_.FileWritten(path_, size_, crc_);
    } catch (const std::exception&) {
      // No note: the uninstall takes the file for one the run left half-written.
    }
  }

  void Write(const void* buffer, size_t n) override {
    // A write that fails may leave part of its bytes: read back then.
    const bool in_order = in_order_;
    in_order_ = false;
    ForwardingFile::Write(buffer, n);
    if (!in_order) return;
    crc_ = archive::Crc32(crc_, buffer, n);
    size_ += static_cast<int64_t>(n);
    in_order_ = true;
  }
  size_t Read(void* buffer, size_t n) override {
    in_order_ = false;
    return ForwardingFile::Read(buffer, n);
  }
  void Seek(int64_t offset) override {
    if (offset != size_) in_order_ = false;
    ForwardingFile::Seek(offset);
  }

 private:
  const std::string path_;
  InstallRecord& record_;
  bool in_order_;
  uint32_t crc_ = 0;
  int64_t size_ = 0;
};

// Notes the old value of each value set or removed.
class RecordingKey : public platform::RegistryKey {
 public:
  RecordingKey(std::unique_ptr<platform::RegistryKey> target, platform::RootKey root,
               std::string path, InstallRecord& record)
      : target_(std::move(target)), root_(root), path_(std::move(path)), record_(record) {}

  bool QueryValue(const std::string& name, platform::RegValue* out) override {
    return target_->QueryValue(name, out);
  }
  void SetStringValue(const std::string& name, const std::string& value) override {
    platform::RegValue set{platform::kRegSz, value + '\0'};
    Note(name, &set);
    target_->SetStringValue(name, value);
  }
  void SetValue(const std::string& name, const platform::RegValue& value) override {
    Note(name, &value);
    target_->SetValue(name, value);
  }
  bool DeleteValue(const std::string& name) override {
    Note(name, nullptr);
    return target_->DeleteValue(name);
  }
  std::vector<std::string> ValueNames() override { return target_->ValueNames(); }

 private:
  void Note(const std::string& name, const platform::RegValue* new_value) {
    if (!record_.IsOpen()) return;
    platform::RegValue old;
    const bool had = target_->QueryValue(name, &old);
    if (!had && !new_value) return;
    record_.ValueToSet(root_, path_, name, had ? &old : nullptr, new_value);
  }

  std::unique_ptr<platform::RegistryKey> target_;
  const platform::RootKey root_;
  const std::string path_;
  InstallRecord& record_;
};

std::unique_ptr<platform::RegistryKey> Wrap(std::unique_ptr<platform::RegistryKey> key,
                                            platform::RootKey root, const std::string& path,
                                            InstallRecord& record) {
  if (!key) return key;
  return std::make_unique<RecordingKey>(std::move(key), root, path, record);
}

// A link's file is entered before it is saved, like any file the run writes.
class RecordingLink : public platform::ForwardingShellLink {
 public:
  RecordingLink(std::unique_ptr<platform::ShellLink> target, platform::FileSystem& files,
                InstallRecord& record)
      : ForwardingShellLink(std::move(target)), files_(files), record_(record) {}

  platform::Status Save(const std::string& link_path) override {
    if (!record_.IsOpen()) return ForwardingShellLink::Save(link_path);
    record_.FileToWrite(link_path);
    platform::Status saved = ForwardingShellLink::Save(link_path);
    if (saved && files_.FileExists(link_path)) {
      int64_t size = 0;
      const uint32_t crc = FileCrc(files_, link_path, &size);
      record_.FileWritten(link_path, size, crc);
      record_.LinkSaved(link_path, path());
    }
    return saved;
  }

 private:
  platform::FileSystem& files_;
  InstallRecord& record_;
};

}  // namespace

RecordingPlatform::RecordingPlatform(platform::Platform& target)
    : record_(target.files),
      files_(target.files, record_),
      registry_(target.registry, record_),
      shell_(target.shell, target.files, record_),
      platform_{files_, registry_, target.resources, target.profiles, shell_, target.process,
                target.startup, target.menu} {}

void RecordingPlatform::Files::Creating(const std::string& path) {
  if (record_.IsOpen()) record_.FileToWrite(path);
}

std::unique_ptr<platform::File> RecordingPlatform::Files::Created(
    const std::string& path, std::unique_ptr<platform::File> file) {
  if (!record_.IsOpen()) return file;
  return std::make_unique<RecordedFile>(std::move(file), path, record_, true);
}

std::unique_ptr<platform::File> RecordingPlatform::Files::OpenFileReadWrite(
    const std::string& path, platform::ShareMode share) {
  if (!record_.IsOpen() || !target().FileExists(path)) return target().OpenFileReadWrite(path, share);
  record_.FileToWrite(path);
  return std::make_unique<RecordedFile>(target().OpenFileReadWrite(path, share), path, record_,
                                        false);
}

void RecordingPlatform::Files::ReplaceFile(const std::string& path, const std::string& data) {
  if (!record_.IsOpen()) return target().ReplaceFile(path, data);
  record_.FileToWrite(path);
  target().ReplaceFile(path, data);
  record_.FileWritten(path, static_cast<int64_t>(data.size()),
                      archive::Crc32(0, data.data(), data.size()));
}

void RecordingPlatform::Files::CreatingFolder(const std::string& path) {
  if (record_.IsOpen() && !target().FolderExists(path)) record_.FolderToMake(path);
}

void RecordingPlatform::Files::CreatedFolder(const std::string& path) {
  record_.FolderMade(path);
}

std::unique_ptr<platform::RegistryKey> RecordingPlatform::Registry::OpenKey(
    platform::RootKey root, const std::string& path, platform::RegAccess access) {
  return Wrap(target_.OpenKey(root, path, access), root, path, record_);
}

platform::Status RecordingPlatform::Registry::CreateKey(
    platform::RootKey root, const std::string& path, std::unique_ptr<platform::RegistryKey>* key) {
  if (record_.IsOpen()) {
    // Each key of the path that is not there yet, outermost first.
    std::string sub;
    bool missing = false;
    for (size_t start = 0; start <= path.size();) {
      size_t end = path.find('\\', start);
      if (end == std::string::npos) end = path.size();
      if (end > start) {
        sub += (sub.empty() ? "" : "\\") + path.substr(start, end - start);
        if (!missing && !target_.OpenKey(root, sub, platform::RegAccess::kRead)) missing = true;
        if (missing) record_.KeyToMake(root, sub);
      }
      start = end + 1;
    }
  }
  const platform::Status created = target_.CreateKey(root, path, key);
  *key = Wrap(std::move(*key), root, path, record_);
  return created;
}

std::unique_ptr<platform::ShellLink> RecordingPlatform::Shell::CreateShellLink() {
  return std::make_unique<RecordingLink>(target_.CreateShellLink(), files_, record_);
}

}  // namespace setup
