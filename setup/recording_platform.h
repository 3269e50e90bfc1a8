#ifndef SETUP_RECORDING_PLATFORM_H_
#define SETUP_RECORDING_PLATFORM_H_

#include <memory>
#include <string>

#include "platform/forwarding_file_system.h"
#include "platform/platform.h"
#include "setup/install_record.h"

namespace setup {

// The platform an installation goes through, with or without options: the
// same services, each call that makes or changes something entered in the
// installation's record before it is made (once the record is open), whatever
// code makes it. The record's own files go past it. Silent: it shows and
// logs nothing. Lives as long as the run.
class RecordingPlatform {
 public:
  explicit RecordingPlatform(platform::Platform& target);
  RecordingPlatform(const RecordingPlatform&) = delete;
  RecordingPlatform& operator=(const RecordingPlatform&) = delete;

  platform::Platform& platform() { return platform_; }
  InstallRecord& record() { return record_; }

 private:
  class Files : public platform::ForwardingFileSystem {
   public:
    Files(platform::FileSystem& target, InstallRecord& record)
        : ForwardingFileSystem(target), record_(record) {}
    std::unique_ptr<platform::File> OpenFileReadWrite(const std::string& path,
                                                      platform::ShareMode share) override;
    void ReplaceFile(const std::string& path, const std::string& data) override;

   protected:
    void Creating(const std::string& path) override;
    void CreatingFolder(const std::string& path) override;
    void CreatedFolder(const std::string& path) override;
    std::unique_ptr<platform::File> Created(const std::string& path,
                                            std::unique_ptr<platform::File> file) override;

   private:
    InstallRecord& record_;
  };
  class Registry : public platform::Registry {
   public:
    Registry(platform::Registry& target, InstallRecord& record)
        : target_(target), record_(record) {}
    std::unique_ptr<platform::RegistryKey> OpenKey(platform::RootKey root, const std::string& path,
                                                   platform::RegAccess access) override;
    platform::Status CreateKey(platform::RootKey root, const std::string& path,
                               std::unique_ptr<platform::RegistryKey>* key) override;
    bool DeleteEmptyKey(platform::RootKey root, const std::string& path) override {
      return target_.DeleteEmptyKey(root, path);
    }

   private:
    platform::Registry& target_;
    InstallRecord& record_;
  };
  class Shell : public platform::Shell {
   public:
    Shell(platform::Shell& target, platform::FileSystem& files, InstallRecord& record)
        : target_(target), files_(files), record_(record) {}
    std::unique_ptr<platform::ShellLink> CreateShellLink() override;

   private:
    platform::Shell& target_;
    platform::FileSystem& files_;
    InstallRecord& record_;
  };

  InstallRecord record_;
  Files files_;
  Registry registry_;
  Shell shell_;
  platform::Platform platform_;
};

}  // namespace setup

#endif  // SETUP_RECORDING_PLATFORM_H_
