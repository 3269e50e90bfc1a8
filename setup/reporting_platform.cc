#include "setup/reporting_platform.h"

#include <memory>
#include <utility>

#include "platform/forwarding_shell_link.h"

namespace setup {

namespace {

// Any root other than kLocalMachine is shown as HKEY_CURRENT_USER, so a new RootKey value needs
// its own case here.
std::string RootName(platform::RootKey root) {
  return root == platform::RootKey::kLocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// A value as the log shows it: a string's text, a REG_DWORD's number, other
// data as hex bytes.
std::string ValueText(const platform::RegValue& value) {
  const std::string& data = value.data;
  // Drops a single closing zero byte, so "abc\0" is logged as abc. Other string types are not
  // matched and end up as hex.
  if (value.type == platform::kRegSz && !data.empty() && data.back() == '\0')
    return data.substr(0, data.size() - 1);
  // A REG_DWORD that is not exactly four bytes long goes on to the hex form, so DwordData sees
  // four bytes at every call from here.
  if (value.type == platform::kRegDword && data.size() == 4) {
    return std::to_string(platform::DwordData(data));
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string text = "hex(" + std::to_string(value.type) + "):";
  // The bytes are read as unsigned because a negative char would index before kDigits. Type 3 with
  // the bytes 01 AB gives "hex(3):01ab", and empty data gives just "hex(3):".
  for (unsigned char byte : data) text += {kDigits[byte >> 4], kDigits[byte & 15]};
  return text;
}

// Owns the real key and carries its full name, which the log lines need. The report is only
// referenced and must outlive the key.
class ReportingKey : public platform::RegistryKey {
 public:
  ReportingKey(std::unique_ptr<platform::RegistryKey> target, std::string name, RunReport& report)
      : target_(std::move(target)), name_(std::move(name)), report_(report) {}

  bool QueryValue(const std::string& name, platform::RegValue* out) override {
    return target_->QueryValue(name, out);
  }
  void SetStringValue(const std::string& name, const std::string& value) override {
    target_->SetStringValue(name, value);
    report_.RegistryValue(name_, name, value);
  }
  void SetValue(const std::string& name, const platform::RegValue& value) override {
    target_->SetValue(name, value);
    report_.RegistryValue(name_, name, ValueText(value));
  }
  bool DeleteValue(const std::string& name) override {
    const bool deleted = target_->DeleteValue(name);
    if (deleted) report_.RegistryValueRemoved(name_, name);
    return deleted;
  }
  std::vector<std::string> ValueNames() override { return target_->ValueNames(); }

 private:
  std::unique_ptr<platform::RegistryKey> target_;
  const std::string name_;
  RunReport& report_;
};

// Puts exactly one backslash after the root when the path starts with none or one: "Software\X"
// and "\Software\X" both give "HKEY_CURRENT_USER\Software\X".
std::string KeyName(platform::RootKey root, const std::string& path) {
  std::string name = RootName(root);
  if (path.empty() || path[0] != '\\') name += '\\';
  return name + path;
}

std::unique_ptr<platform::RegistryKey> Wrap(std::unique_ptr<platform::RegistryKey> key,
                                            platform::RootKey root, const std::string& path,
                                            RunReport& report) {
  // A null key stays null, so callers can still test for it. Wrapped, it would look like an open
  // key and fail at its first use.
  if (!key) return key;
  return std::make_unique<ReportingKey>(std::move(key), KeyName(root, path), report);
}

class ReportingLink : public platform::ForwardingShellLink {
 public:
  ReportingLink(std::unique_ptr<platform::ShellLink> target, RunReport& report)
      : ForwardingShellLink(std::move(target)), report_(report) {}

  platform::Status Save(const std::string& link_path) override {
    platform::Status saved = ForwardingShellLink::Save(link_path);
    if (saved) report_.LinkMade(link_path, path());
    return saved;
  }

 private:
  RunReport& report_;
};

}  // namespace

// The wrappers are made first and then handed to platform_. Resources, profiles, startup and menu
// are the target's own, so what is done through them gets no line from this class.
ReportingPlatform::ReportingPlatform(platform::Platform& target, RunReport& report, bool paced)
    : files_(target.files, report),
      registry_(target.registry, report),
      shell_(target.shell, report),
      process_(target.process, report, paced),
      platform_{files_, registry_, target.resources, target.profiles, shell_, process_,
                target.startup, target.menu} {}

void ReportingPlatform::Files::CreatedFolder(const std::string& path) { report_.FolderMade(path); }

std::unique_ptr<platform::RegistryKey> ReportingPlatform::Registry::OpenKey(
    platform::RootKey root, const std::string& path, platform::RegAccess access) {
  return Wrap(target_.OpenKey(root, path, access), root, path, report_);
}

platform::Status ReportingPlatform::Registry::CreateKey(
    platform::RootKey root, const std::string& path, std::unique_ptr<platform::RegistryKey>* key) {
  const platform::Status created = target_.CreateKey(root, path, key);
  *key = Wrap(std::move(*key), root, path, report_);
  return created;
}

bool ReportingPlatform::Registry::DeleteEmptyKey(platform::RootKey root, const std::string& path) {
  const bool removed = target_.DeleteEmptyKey(root, path);
  if (removed) report_.RegistryKeyRemoved(KeyName(root, path));
  return removed;
}

std::unique_ptr<platform::ShellLink> ReportingPlatform::Shell::CreateShellLink() {
  return std::make_unique<ReportingLink>(target_.CreateShellLink(), report_);
}

void ReportingPlatform::Process::Sleep(unsigned milliseconds) {
  if (paced_) target_.Sleep(milliseconds);
}

platform::ProgramCopy ReportingPlatform::Process::CopyProgram(const std::string& folder) {
  platform::ProgramCopy copy = target_.CopyProgram(folder);
  // The path comes from the returned copy, because the caller names only the folder.
  report_.FileWritten(copy.path);
  return copy;
}

}  // namespace setup
