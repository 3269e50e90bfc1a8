#include "platform/win32/win32_registry.h"

#include <utility>
#include <vector>

#include "platform/exception.h"
#include "platform/registry_path.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace win32 {
namespace {

// Reads value `name` of an open key; false when it is missing.
bool ReadValue(HKEY key, const std::string& name, RegValue* out) {
  std::vector<BYTE> data(256);
  for (;;) {
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    const LONG status = RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &size);
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status == ERROR_MORE_DATA) {
      data.resize(size > data.size() ? size : data.size() * 2);
      continue;
    }
    if (status != ERROR_SUCCESS)
      throw Exception("Cannot read registry value \"" + name + "\": " + SystemMessage(status));
    out->type = type;
    out->data.assign(reinterpret_cast<const char*>(data.data()), size);
    return true;
  }
}

// The value of the 64-bit branch that stands in for `name` of the 32-bit
// view's key `parts` (see Wow64StandIn); false when there is none.
bool ReadStandIn(const std::vector<std::string>& parts, const std::string& name, RegValue* out) {
  std::vector<std::string> native;
  std::string native_name;
  if (!Wow64StandIn(parts, name, &native, &native_name)) return false;
  std::string sub;
  for (const std::string& part : native) sub += (sub.empty() ? "" : "\\") + part;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sub.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  bool found = false;
  try {
    found = ReadValue(key, native_name, out);
  } catch (...) {
    RegCloseKey(key);
    throw;
  }
  RegCloseKey(key);
  return found;
}

class Win32Key : public RegistryKey {
 public:
  // `view` is the key's stored path as a 64-bit system keeps it for a
  // 32-bit program (empty outside HKEY_LOCAL_MACHINE).
  Win32Key(HKEY key, std::vector<std::string> view) : key_(key), view_(std::move(view)) {}
  ~Win32Key() override { RegCloseKey(key_); }

  bool QueryValue(const std::string& name, RegValue* out) override {
    return ReadValue(key_, name, out) || (!view_.empty() && ReadStandIn(view_, name, out));
  }

  void SetStringValue(const std::string& name, const std::string& value) override {
    const LONG status = RegSetValueExA(key_, name.c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>(value.size() + 1));
    if (status != ERROR_SUCCESS)
      throw Exception("Cannot write registry value \"" + name + "\": " + SystemMessage(status));
  }

  void SetValue(const std::string& name, const RegValue& value) override {
    const LONG status =
        RegSetValueExA(key_, name.c_str(), 0, value.type,
                       reinterpret_cast<const BYTE*>(value.data.data()),
                       static_cast<DWORD>(value.data.size()));
    if (status != ERROR_SUCCESS)
      throw Exception("Cannot write registry value \"" + name + "\": " + SystemMessage(status));
  }

  bool DeleteValue(const std::string& name) override {
    const LONG status = RegDeleteValueA(key_, name.c_str());
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status != ERROR_SUCCESS)
      throw Exception("Cannot delete registry value \"" + name + "\": " + SystemMessage(status));
    return true;
  }

  std::vector<std::string> ValueNames() override {
    std::vector<std::string> names;
    DWORD count = 0, longest = 0;
    LONG status = RegQueryInfoKeyA(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   &count, &longest, nullptr, nullptr, nullptr);
    for (DWORD index = 0; status == ERROR_SUCCESS && index < count; ++index) {
      std::vector<char> name(longest + 1);
      DWORD size = static_cast<DWORD>(name.size());
      status = RegEnumValueA(key_, index, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_SUCCESS) names.emplace_back(name.data(), size);
    }
    if (status != ERROR_SUCCESS && status != ERROR_NO_MORE_ITEMS)
      throw Exception("Cannot list registry values: " + SystemMessage(status));
    return names;
  }

 private:
  HKEY key_;
  std::vector<std::string> view_;
};

// The program's view of the registry is the 32-bit one. A 32-bit build has it
// by itself; a 64-bit build (see cmake/mingw-x86_64.cmake) asks for it.
#ifdef _WIN64
constexpr REGSAM kView = KEY_WOW64_32KEY;
#else
constexpr REGSAM kView = 0;
#endif

HKEY RootHandle(RootKey root) {
  return root == RootKey::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// The path as the registry API takes it: relative to the root, without the
// leading and trailing backslash our callers may write. False when malformed.
bool SubKey(RootKey root, const std::string& path, std::string* out) {
  std::vector<std::string> parts;
  if (!SplitRegistryPath(root, path, false, &parts)) return false;
  out->clear();
  for (const std::string& part : parts) {
    if (!out->empty()) *out += '\\';
    *out += part;
  }
  return true;
}

// The path as a 64-bit system stores it for a 32-bit program, for the
// machine's keys only.
std::vector<std::string> View(RootKey root, const std::string& path) {
  std::vector<std::string> parts;
  if (root != RootKey::kLocalMachine || !SplitRegistryPath(root, path, true, &parts)) return {};
  return parts;
}

}  // namespace

std::unique_ptr<RegistryKey> Win32Registry::OpenKey(RootKey root, const std::string& path,
                                                    RegAccess access) {
  std::string sub;
  if (!SubKey(root, path, &sub)) return nullptr;
  HKEY key;
  if (RegOpenKeyExA(RootHandle(root), sub.c_str(), 0,
                    (access == RegAccess::kAll ? KEY_ALL_ACCESS : KEY_READ) | kView, &key) != ERROR_SUCCESS)
    return nullptr;
  return std::make_unique<Win32Key>(key, View(root, path));
}

Status Win32Registry::CreateKey(RootKey root, const std::string& path,
                                std::unique_ptr<RegistryKey>* key) {
  key->reset();
  std::string sub;
  if (!SubKey(root, path, &sub)) return Status::Failed(SystemMessage(ERROR_INVALID_PARAMETER));
  HKEY handle;
  const LONG error = RegCreateKeyExA(RootHandle(root), sub.c_str(), 0, nullptr,
                                     REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | kView, nullptr,
                                     &handle, nullptr);
  if (error != ERROR_SUCCESS) return Status::Failed(SystemMessage(static_cast<DWORD>(error)));
  *key = std::make_unique<Win32Key>(handle, View(root, path));
  return Status();
}

bool Win32Registry::DeleteEmptyKey(RootKey root, const std::string& path) {
  std::string sub;
  if (!SubKey(root, path, &sub) || sub.empty()) return false;
  HKEY key;
  if (RegOpenKeyExA(RootHandle(root), sub.c_str(), 0, KEY_READ | kView, &key) != ERROR_SUCCESS)
    return false;
  DWORD keys = 0, values = 0;
  const LONG status = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &keys, nullptr, nullptr,
                                       &values, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  // The system's removal takes the values with the key: only an empty one goes.
  if (status != ERROR_SUCCESS || keys != 0 || values != 0) return false;
#ifdef _WIN64
  return RegDeleteKeyExA(RootHandle(root), sub.c_str(), kView, 0) == ERROR_SUCCESS;
#else
  // A 32-bit program's removal stays in its view, on any system it runs on.
  return RegDeleteKeyA(RootHandle(root), sub.c_str()) == ERROR_SUCCESS;
#endif
}

}  // namespace win32
}  // namespace platform
