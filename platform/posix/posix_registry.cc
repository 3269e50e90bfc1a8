/*
 * Serves registry keys out of two text hive files, keeping a parsed copy of each and reading it
 * again when the file's stat data has changed. A read goes through FileOf and Refresh and then
 * asks the cached Hive; a change goes through Modify, which locks, reloads, runs a callback and
 * replaces the file. Resolve maps a path once, so a Key holds the stored path and a plain pointer
 * to its registry, which must outlive it. OpenKey, CreateKey and DeleteEmptyKey turn
 * platform::Exception into null, a failed Status or false; methods of an open Key let it through.
 */
#include "platform/posix/posix_registry.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/posix/fresh_hives.h"
#include "platform/posix/hive.h"
#include "platform/posix/hive_file.h"
#include "platform/registry_path.h"

namespace platform {
namespace posix {

namespace {

KeyPath ToKeyPath(const std::vector<std::string>& parts) {
  KeyPath key;
  for (const std::string& part : parts) key.push_back(AnsiToUtf16(part));
  return key;
}

}  // namespace

// With `loaded` true and `hive` null, the file as last seen could not be used and `error` says
// why. With `loaded` false, the next Refresh reads the file whatever its stat data says.
struct PosixRegistry::HiveFile {
  std::string path;
  std::string relative_to;  // the root named in a new file's header
  // What the cached state was read from; a change of any of these means the
  // file was replaced or edited.
  bool exists = false;
  struct stat seen = {};
  std::unique_ptr<Hive> hive;  // null while the file cannot be parsed
  std::string error;
  bool loaded = false;
};

class PosixRegistry::Key : public RegistryKey {
 public:
  // path_ is built from parts_, not from the moved-from argument, so parts_ must stay declared
  // before path_.
  Key(PosixRegistry* registry, RootKey root, std::vector<std::string> parts, bool writable)
      : registry_(registry), root_(root), parts_(std::move(parts)), path_(ToKeyPath(parts_)),
        writable_(writable) {}

  bool QueryValue(const std::string& name, RegValue* out) override {
    HiveFile& file = registry_->FileOf(root_);
    registry_->Refresh(file);
    Hive::Value value;
    if (!file.hive->GetValue(path_, AnsiToUtf16(name), &value)) {
      std::vector<std::string> native;
      std::string native_name;
      if (root_ != RootKey::kLocalMachine || !Wow64StandIn(parts_, name, &native, &native_name) ||
          !file.hive->GetValue(ToKeyPath(native), AnsiToUtf16(native_name), &value)) {
        return false;
      }
    }
    out->type = value.type;
    // Only these three types are converted: the stored bytes 41 00 come back as the single byte
    // "A", while a four-byte number keeps its four bytes.
    bool text = value.type == kRegSz || value.type == kRegExpandSz || value.type == kRegMultiSz;
    // As RegQueryValueExA hands string data over: Windows-1252, characters
    // it lacks as '?'.
    out->data = text ? Utf16ToAnsi(Utf16Units(value.data, false)) : std::move(value.data);
    return true;
  }

  void SetStringValue(const std::string& name, const std::string& value) override {
    if (!writable_)
      throw Exception("Cannot write registry value \"" + name + "\": the key is open for reading");
    std::u16string wide_name = AnsiToUtf16(name), wide_value = AnsiToUtf16(value);
    registry_->Modify(registry_->FileOf(root_), [&](Hive& hive) {
      hive.SetString(path_, wide_name, kRegSz, wide_value, NowTicks());
      return true;
    });
  }

  void SetValue(const std::string& name, const RegValue& value) override {
    if (!writable_)
      throw Exception("Cannot write registry value \"" + name + "\": the key is open for reading");
    const std::u16string wide_name = AnsiToUtf16(name);
    Hive::Value stored{value.type, value.data};
    if (value.type == kRegSz || value.type == kRegExpandSz || value.type == kRegMultiSz) {
      // Each Windows-1252 byte, the zeros among them, becomes one UTF-16 unit,
      // as RegSetValueExA stores it.
      stored.data.clear();
      // Low byte first: the Windows-1252 byte 0x80 (the euro sign) becomes U+20AC and is stored as
      // AC 20.
      for (char16_t c : AnsiToUtf16(value.data))
        stored.data += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    }
    registry_->Modify(registry_->FileOf(root_), [&](Hive& hive) {
      hive.SetValue(path_, wide_name, stored, NowTicks());
      return true;
    });
  }

  bool DeleteValue(const std::string& name) override {
    if (!writable_)
      throw Exception("Cannot delete registry value \"" + name + "\": the key is open for reading");
    const std::u16string wide_name = AnsiToUtf16(name);
    bool deleted = false;
    // The callback's result also decides whether Modify saves, so deleting a value that is not
    // there leaves the file unwritten. A failed save raises, so true is returned only once the
    // file is replaced.
    registry_->Modify(registry_->FileOf(root_), [&](Hive& hive) {
      deleted = hive.DeleteValue(path_, wide_name, NowTicks());
      return deleted;
    });
    return deleted;
  }

  // Lists what the key itself holds; values that QueryValue finds only through Wow64StandIn are
  // not among them.
  std::vector<std::string> ValueNames() override {
    HiveFile& file = registry_->FileOf(root_);
    registry_->Refresh(file);
    std::vector<std::string> names;
    for (const std::u16string& name : file.hive->ValueNames(path_)) {
      names.push_back(Utf16ToAnsi(name));
    }
    return names;
  }

 private:
  PosixRegistry* registry_;
  RootKey root_;
  std::vector<std::string> parts_;  // as stored, the view applied
  KeyPath path_;  // the same, as the hive names it
  bool writable_;
};

PosixRegistry::PosixRegistry(std::string prefix_folder, std::string user)
    : folder_(std::move(prefix_folder)), user_(std::move(user)) {
  // "/p/" becomes "/p", so the hive is "/p/system.reg"; the size check keeps a lone "/" from
  // turning into an empty path.
  if (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  files_[0].reset(new HiveFile);
  files_[0]->path = folder_ + "/system.reg";
  files_[0]->relative_to = "REGISTRY\\\\Machine";
  files_[1].reset(new HiveFile);
  files_[1]->path = folder_ + "/user.reg";
  // Wine gives the user's hive this fixed id.
  files_[1]->relative_to = "REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000";
}

// Defined here because unique_ptr needs the complete HiveFile and Hive to delete them, and the
// header only declares those types.
PosixRegistry::~PosixRegistry() = default;

PosixRegistry::HiveFile& PosixRegistry::FileOf(RootKey root) {
  return *files_[root == RootKey::kLocalMachine ? 0 : 1];
}

void PosixRegistry::Refresh(HiveFile& file) {
  struct stat st;
  bool exists = stat(file.path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT)
    throw Exception("Cannot read " + file.path + ": " + strerror(errno));
  // A replaced file shows as another inode, an edit in place as another size or time, and a chmod
  // as another ctime. A file still missing counts as unchanged, so the hive made up for it stays
  // cached.
  if (file.loaded && exists == file.exists &&
      (!exists || (st.st_dev == file.seen.st_dev && st.st_ino == file.seen.st_ino &&
                   st.st_size == file.seen.st_size &&
                   st.st_mtim.tv_sec == file.seen.st_mtim.tv_sec &&
                   st.st_mtim.tv_nsec == file.seen.st_mtim.tv_nsec &&
                   st.st_ctim.tv_sec == file.seen.st_ctim.tv_sec &&
                   st.st_ctim.tv_nsec == file.seen.st_ctim.tv_nsec))) {
    // An unchanged file that failed before raises the same error without being parsed again.
    if (!file.hive) throw Exception(file.error);
    return;
  }
  // The old state is dropped before reading, so a failure cannot leave an outdated hive that looks
  // current.
  file.loaded = false;
  file.hive.reset();
  file.exists = exists;
  file.seen = st;
  try {
    // A missing hive reads as one of a new (64-bit) prefix.
    std::string text = exists                  ? ReadHostFile(file.path)
                       : user_.empty()         ? Hive::EmptyText(file.relative_to, "win64")
                       : &file == files_[0].get() ? FreshMachineHive(file.path)
                                                  : FreshUserHive(file.path, user_);
    file.hive.reset(new Hive(std::move(text), file.path));
  } catch (const Exception& e) {
    file.error = e.Message() + " (the file is left as it is)";
    // The failure is cached too; the next attempt to parse waits until the file changes or Modify
    // clears `loaded`.
    file.loaded = true;
    throw Exception(file.error);
  }
  file.loaded = true;
}

// The folder is checked first because saving puts the lock and the replacement file there. On
// false, errno still holds the reason, which CreateKey puts in its message, so no call that may
// change it belongs in between.
bool PosixRegistry::Writable(const HiveFile& file) const {
  // access() also sees what stops root: read-only mounts, immutable files.
  // A prefix still to be made will be ours to write.
  if (access(folder_.c_str(), W_OK) != 0) return errno == ENOENT && !user_.empty();
  return access(file.path.c_str(), W_OK) == 0 || errno == ENOENT;
}

void PosixRegistry::Load() {
  for (const auto& file : files_) Refresh(*file);
}

void PosixRegistry::Tell(const std::string& message) {
  if (told_.insert(message).second) fprintf(stderr, "%s\n", message.c_str());
}

void PosixRegistry::Modify(HiveFile& file, const std::function<bool(Hive&)>& change) {
  // Held until return, the last stat included, so no other writer using this lock can replace the
  // file between our save and the recording of its identity.
  WriterLock lock(folder_);
  // Another writer may have saved since we last looked: start from the file.
  file.loaded = false;
  Refresh(file);
  // The hive stays cached as current here, so a callback that returns false must not have changed
  // it.
  if (!change(*file.hive)) return;
  // If ReplaceFile raises, the changed hive in memory is thus discarded by the next Refresh
  // instead of being served as if saved.
  file.loaded = false;  // until saved, the cached hive is not the file's
  ReplaceFile(file.path, file.hive->Serialize());
  // The cached hive now matches the file; remember which file that is.
  struct stat st;
  // When this stat fails, `loaded` stays false and the next access simply reads the file again.
  file.loaded = stat(file.path.c_str(), &st) == 0;
  file.exists = true;
  file.seen = st;
}

bool PosixRegistry::Resolve(RootKey root, const std::string& path,
                            std::vector<std::string>* parts) {
  // The machine hive's #arch line decides whether the 32-bit view applies.
  HiveFile& machine = FileOf(RootKey::kLocalMachine);
  // Only machine keys need the machine hive, so an unreadable system.reg does not block user keys.
  // Refresh raises unless it leaves a hive, which makes the dereference below valid.
  if (root == RootKey::kLocalMachine) Refresh(machine);
  bool wow64 = root == RootKey::kLocalMachine && machine.hive->arch() == "win64";
  return SplitRegistryPath(root, path, wow64, parts);
}

std::unique_ptr<RegistryKey> PosixRegistry::OpenKey(RootKey root, const std::string& path,
                                                    RegAccess access) {
  try {
    std::vector<std::string> parts;
    if (!Resolve(root, path, &parts)) return nullptr;
    HiveFile& file = FileOf(root);
    Refresh(file);
    // Existence is tested before write access, and opening never creates a key or takes the
    // writers' lock.
    if (!file.hive->HasKey(ToKeyPath(parts))) return nullptr;
    bool writable = access == RegAccess::kAll;
    if (writable && !Writable(file)) return nullptr;
    return std::unique_ptr<RegistryKey>(new Key(this, root, std::move(parts), writable));
  } catch (const Exception& e) {
    Tell(e.Message());
    return nullptr;
  }
}

Status PosixRegistry::CreateKey(RootKey root, const std::string& path,
                                std::unique_ptr<RegistryKey>* key) {
  key->reset();
  try {
    std::vector<std::string> parts;
    if (!Resolve(root, path, &parts)) return Status::Failed("the key's path is not valid");
    HiveFile& file = FileOf(root);
    if (!Writable(file)) {
      return Status::Failed("Cannot write to file \"" + file.path + "\". " + strerror(errno));
    }
    // When AddKey returns false nothing is saved, yet the caller still gets a writable key. The
    // callback uses `parts` by reference, so they may be moved into the Key only afterwards.
    Modify(file, [&](Hive& hive) { return hive.AddKey(ToKeyPath(parts), NowTicks()); });
    key->reset(new Key(this, root, std::move(parts), true));
    return Status();
  } catch (const Exception& e) {
    // The caller says it, where the run says anything: once.
    return Status::Failed(e.Message());
  }
}

bool PosixRegistry::DeleteEmptyKey(RootKey root, const std::string& path) {
  try {
    std::vector<std::string> parts;
    if (!Resolve(root, path, &parts)) return false;
    HiveFile& file = FileOf(root);
    if (!Writable(file)) return false;
    bool removed = false;
    // The assignment is intended: one result tells Modify whether to save and the caller whether
    // the key went.
    Modify(file, [&](Hive& hive) { return removed = hive.RemoveEmptyKey(ToKeyPath(parts), NowTicks()); });
    return removed;
  } catch (const Exception& e) {
    Tell(e.Message());
    return false;
  }
}

}  // namespace posix
}  // namespace platform
