#ifndef SETUP_REPORTING_PLATFORM_H_
#define SETUP_REPORTING_PLATFORM_H_

#include "platform/forwarding_file_system.h"
#include "platform/platform.h"
#include "setup/run_report.h"

namespace setup {

// The platform a run with options goes through: the same services, with
// every folder made, link saved and registry value written noted in the run's
// report, and, for an unattended run, the pacing pauses left out (they exist
// to let a person watch). Lives as long as the run.
class ReportingPlatform {
 public:
  // Both `target` and `report` are kept by reference and must outlive this object; SetupMain
  // declares them earlier for that reason. With `paced` false, Sleep returns at once.
  ReportingPlatform(platform::Platform& target, RunReport& report, bool paced);
  // A copied platform_ would still lead to the wrappers of the object it was copied from.
  ReportingPlatform(const ReportingPlatform&) = delete;
  ReportingPlatform& operator=(const ReportingPlatform&) = delete;

  platform::Platform& platform() { return platform_; }

 private:
  class Files : public platform::ForwardingFileSystem {
   public:
    Files(platform::FileSystem& target, RunReport& report)
        : ForwardingFileSystem(target), report_(report) {}

   protected:
    void CreatedFolder(const std::string& path) override;

   private:
    RunReport& report_;
  };
  class Registry : public platform::Registry {
   public:
    Registry(platform::Registry& target, RunReport& report) : target_(target), report_(report) {}
    std::unique_ptr<platform::RegistryKey> OpenKey(platform::RootKey root, const std::string& path,
                                                   platform::RegAccess access) override;
    platform::Status CreateKey(platform::RootKey root, const std::string& path,
                               std::unique_ptr<platform::RegistryKey>* key) override;
    bool DeleteEmptyKey(platform::RootKey root, const std::string& path) override;

   private:
    platform::Registry& target_;
    RunReport& report_;
  };
  class Shell : public platform::Shell {
   public:
    Shell(platform::Shell& target, RunReport& report) : target_(target), report_(report) {}
    std::unique_ptr<platform::ShellLink> CreateShellLink() override;

   private:
    platform::Shell& target_;
    RunReport& report_;
  };
  class Process : public platform::Process {
   public:
    Process(platform::Process& target, RunReport& report, bool paced)
        : target_(target), report_(report), paced_(paced) {}
    void Sleep(unsigned milliseconds) override;
    void Exit(int code) override { target_.Exit(code); }
    bool ClaimSetupRun() override { return target_.ClaimSetupRun(); }
    void CleanUpOnSignal(const std::string& folder, int exit_code) override {
      target_.CleanUpOnSignal(folder, exit_code);
    }
    platform::ProgramCopy CopyProgram(const std::string& folder) override;
    platform::Status RemoveWhenEnded(const std::string& file,
                                     const std::vector<std::string>& folders) override {
      return target_.RemoveWhenEnded(file, folders);
    }

   private:
    platform::Process& target_;
    RunReport& report_;
    // True lets Sleep reach the target. SetupMain passes true for a run that is not unattended.
    bool paced_;
  };

  // Keep the four wrappers above platform_: members are initialised in declaration order and
  // destroyed in reverse, so platform_ is built after the wrappers it leads to and goes before
  // them.
  Files files_;
  Registry registry_;
  Shell shell_;
  Process process_;
  platform::Platform platform_;
};

}  // namespace setup

#endif  // SETUP_REPORTING_PLATFORM_H_
