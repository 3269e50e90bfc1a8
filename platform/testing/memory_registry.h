#ifndef PLATFORM_TESTING_MEMORY_REGISTRY_H_
#define PLATFORM_TESTING_MEMORY_REGISTRY_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace platform {
namespace testing {

// A registry held in memory, for tests of the code that reads and writes it.
// Key and value names match regardless of letter case (Windows-1252) and keep
// the case they were created with.
//
// The helpers below address keys by their stored path: with the 32-bit view
// on, a program's HKLM "Software\X" is the stored "Software\Wow6432Node\X",
// as in a 64-bit prefix; with it off (the default) both paths are the same.
class MemoryRegistry : public Registry {
 public:
  explicit MemoryRegistry(bool wow64 = false);
  ~MemoryRegistry() override;

  std::unique_ptr<RegistryKey> OpenKey(RootKey root, const std::string& path,
                                       RegAccess access) override;
  Status CreateKey(RootKey root, const std::string& path,
                   std::unique_ptr<RegistryKey>* key) override;
  bool DeleteEmptyKey(RootKey root, const std::string& path) override;

  // Stores a value of any type, creating the key and its parents. `data` is
  // taken as it is: string types need their own terminating zero.
  void SetValue(RootKey root, const std::string& path, const std::string& name, uint32_t type,
                const std::string& data);
  // REG_SZ / REG_EXPAND_SZ with the terminating zero added, REG_DWORD.
  void SetString(RootKey root, const std::string& path, const std::string& name,
                 const std::string& text, uint32_t type = kRegSz);
  void SetDword(RootKey root, const std::string& path, const std::string& name, uint32_t value);

  // Reads a value back; false when the key or the value is missing.
  bool GetValue(RootKey root, const std::string& path, const std::string& name,
                RegValue* out) const;
  // A string value without its terminating zero; "" when missing.
  std::string GetString(RootKey root, const std::string& path, const std::string& name) const;
  bool HasKey(RootKey root, const std::string& path) const;

  // A read-only root behaves like a hive the user cannot write: OpenKey with
  // kAll returns null, CreateKey fails, SetStringValue raises.
  void SetReadOnly(RootKey root, bool read_only);
  // Makes SetStringValue of this value raise, as a failed save would; the
  // stored value stays as it was.
  void FailValueWrite(RootKey root, const std::string& path, const std::string& name);

  // Every successful SetStringValue and SetValue, in order, as "HKLM\path\name=value" with
  // the stored path.
  const std::vector<std::string>& writes() const { return writes_; }

 private:
  struct Node;
  class Key;

  // Stored path components for a program's path; false when it is malformed.
  bool Resolve(RootKey root, const std::string& path, bool apply_view,
               std::vector<std::string>* parts) const;
  Node* Find(RootKey root, const std::vector<std::string>& parts) const;
  Node* Make(RootKey root, const std::vector<std::string>& parts);
  std::string FailKey(RootKey root, const std::vector<std::string>& parts,
                      const std::string& name) const;

  bool wow64_;
  std::unique_ptr<Node> roots_[2];
  bool read_only_[2] = {false, false};
  std::set<std::string> failing_;  // FailKey() of values whose writes fail
  std::vector<std::string> writes_;
};

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_MEMORY_REGISTRY_H_
