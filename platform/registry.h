#ifndef PLATFORM_REGISTRY_H_
#define PLATFORM_REGISTRY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

enum class RootKey { kLocalMachine, kCurrentUser };

enum class RegAccess {
  kRead,  // KEY_READ
  kAll,   // KEY_ALL_ACCESS: refused when the key's hive cannot be written
};

// Registry value types (the Windows REG_* numbers).
enum : uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegMultiSz = 7,
  kRegQword = 11,
};

struct RegValue {
  uint32_t type = kRegNone;
  // The data as RegQueryValueExA hands it to a program: string types in
  // Windows-1252 with their terminating zero byte, other types as raw bytes.
  std::string data;
};

// A REG_DWORD value: four bytes, least significant first.
inline RegValue DwordValue(uint32_t number) {
  RegValue value{kRegDword, std::string(4, '\0')};
  for (int i = 0; i < 4; ++i) value.data[i] = static_cast<char>(number >> (8 * i));
  return value;
}
// The number four such bytes hold.
inline uint32_t DwordData(const std::string& bytes) {
  uint32_t number = 0;
  for (int i = 3; i >= 0; --i) number = number << 8 | static_cast<unsigned char>(bytes[i]);
  return number;
}

// An open key. Names of values match regardless of letter case.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  // Reads value `name` ("" is the key's default value). Returns false when
  // the key has no such value. Raises platform::Exception when the read fails.
  virtual bool QueryValue(const std::string& name, RegValue* out) = 0;
  // Writes a REG_SZ value and saves it to the hive at once. Raises
  // platform::Exception when the key was opened read-only or the save fails;
  // the hive on disk is then unchanged.
  virtual void SetStringValue(const std::string& name, const std::string& value) = 0;
  // Writes a value of any type, its data as QueryValue hands it over, so that
  // what was read can be written back as it was; saves and raises like
  // SetStringValue.
  virtual void SetValue(const std::string& name, const RegValue& value) = 0;
  void SetDwordValue(const std::string& name, uint32_t value) {
    SetValue(name, DwordValue(value));
  }
  // Removes value `name` and saves the hive at once. Returns false when the
  // key has no such value. Raises like SetStringValue.
  virtual bool DeleteValue(const std::string& name) = 0;
  // The names of the key's own values, in Windows-1252 as RegEnumValueA
  // hands them over ('?' for a character it lacks). Raises
  // platform::Exception when the key cannot be read.
  virtual std::vector<std::string> ValueNames() = 0;
};

// Keys are paths below a root ("Software\Microsoft\Windows\Help"); a leading
// backslash and a trailing one are allowed; names match regardless of case.
// A 32-bit program's view is applied: on a 64-bit system the machine's
// "Software" is the "Software\Wow6432Node" branch.
class Registry {
 public:
  virtual ~Registry() = default;
  // Opens an existing key. Returns null when it does not exist or the access
  // asked for cannot be granted. Never creates anything.
  virtual std::unique_ptr<RegistryKey> OpenKey(RootKey root, const std::string& path,
                                               RegAccess access) = 0;
  // Opens the key with full access into `*key`, creating it and any missing
  // parent. Never raises: when the path is malformed or the hive cannot be
  // written it fails with the system's reason, `*key` null and nothing made.
  virtual Status CreateKey(RootKey root, const std::string& path,
                           std::unique_ptr<RegistryKey>* key) = 0;
  // Removes the key when it holds neither values nor keys; whether it went.
  // False when it does not exist, is not empty or cannot be removed (an
  // uninstall leaves such a key and goes on). Never raises.
  virtual bool DeleteEmptyKey(RootKey root, const std::string& path) = 0;
};

}  // namespace platform

#endif  // PLATFORM_REGISTRY_H_
