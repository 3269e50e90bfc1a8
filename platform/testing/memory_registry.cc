/*
 * Two trees of nodes, one for each root, back both the registry interface and the helpers that
 * tests use. Interface calls resolve a path with the 32-bit view applied when it is on, helpers
 * resolve it as stored, and both then walk the tree with Find or Make. An opened key points at its
 * node and back at the registry, so read-only roots and failing values are looked up at the moment
 * of a write. Writes and deletions through a key are logged; those made by the helpers are not.
 */
#include "platform/testing/memory_registry.h"

#include <cstring>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/registry_path.h"

namespace platform {
namespace testing {

// Children and values are keyed by their upper-cased name and keep the name
// they were created with.
struct MemoryRegistry::Node {
  std::string name;
  std::map<std::string, std::unique_ptr<Node>> children;
  // Upper-cased name to the name as first written, with the value beside it.
  std::map<std::string, std::pair<std::string, RegValue>> values;
};

namespace {

// Slot in roots_ and read_only_. Whatever is not kLocalMachine lands in slot 1, so a further root
// would share the current user's tree.
int Index(RootKey root) { return root == RootKey::kLocalMachine ? 0 : 1; }

const char* RootName(RootKey root) { return root == RootKey::kLocalMachine ? "HKLM" : "HKCU"; }

// Builds the log form of a key: kLocalMachine with Software and V gives HKLM\Software\V, and no
// parts give the bare HKLM. FailKey builds on the same form.
std::string Join(RootKey root, const std::vector<std::string>& parts) {
  std::string out = RootName(root);
  for (const std::string& p : parts) out += "\\" + p;
  return out;
}

// Same without the root name, in the form GetValue splits again.
std::string JoinPath(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "\\") + p;
  return out;
}

}  // namespace

// An open handle on one node. It holds plain pointers, so the registry must outlive it. Its own
// writable flag is fixed at opening, while the root's read-only flag is checked at each change.
class MemoryRegistry::Key : public RegistryKey {
 public:
  Key(MemoryRegistry* registry, RootKey root, std::vector<std::string> parts, Node* node,
      bool writable)
      : registry_(registry), root_(root), parts_(std::move(parts)), node_(node),
        writable_(writable) {}

  bool QueryValue(const std::string& name, RegValue* out) override {
    auto it = node_->values.find(AnsiUpper(name));
    if (it == node_->values.end()) {
      // The stand-in that the hive-backed registry reads too.
      std::vector<std::string> native;
      std::string native_name;
      // Wow64StandIn has to run first, as it fills the path and name that GetValue is given.
      // GetValue takes stored paths, so the view is not applied a second time.
      return root_ == RootKey::kLocalMachine && Wow64StandIn(parts_, name, &native, &native_name) &&
             registry_->GetValue(root_, JoinPath(native), native_name, out);
    }
    *out = it->second.second;
    return true;
  }

  void SetStringValue(const std::string& name, const std::string& value) override {
    // The stored data ends in a zero but the log shows the bare text: "new" is kept as four bytes
    // and logged as name=new.
    Set(name, RegValue{kRegSz, value + '\0'}, value);
  }

  void SetValue(const std::string& name, const RegValue& value) override {
    // Only a REG_DWORD of exactly four bytes is decoded for the log; one of another length is
    // logged by type number and raw bytes.
    const bool dword = value.type == kRegDword && value.data.size() == 4;
    Set(name, value,
        dword ? "dword:" + std::to_string(DwordData(value.data))
              : "type " + std::to_string(value.type) + ":" + value.data);
  }

  bool DeleteValue(const std::string& name) override {
    // Checked before the lookup, so a refused deletion raises even when the value does not exist.
    if (!writable_ || registry_->read_only_[Index(root_)])
      throw Exception("Access denied deleting registry value " + name);
    if (!node_->values.erase(AnsiUpper(name))) return false;
    registry_->writes_.push_back(Join(root_, parts_) + "\\" + name + " deleted");
    return true;
  }

  std::vector<std::string> ValueNames() override {
    // Names come in the order of their upper-cased form, not of creation.
    std::vector<std::string> names;
    for (const auto& [upper, value] : node_->values) names.push_back(value.first);
    return names;
  }

 private:
  // Stores `value`, noting it in the write log as `shown`.
  void Set(const std::string& name, const RegValue& value, const std::string& shown) {
    // Both checks come before the slot is made, so a refused write leaves no empty value behind
    // and no line in the log.
    if (!writable_ || registry_->read_only_[Index(root_)])
      throw Exception("Access denied writing registry value " + name);
    if (registry_->failing_.count(registry_->FailKey(root_, parts_, name)))
      throw Exception("Unable to save registry value " + name);
    auto& slot = node_->values[AnsiUpper(name)];
    // A new slot has an empty name. Writing "A" and then "a" changes the data but the value stays
    // named "A".
    if (slot.first.empty()) slot.first = name;
    slot.second = value;
    registry_->writes_.push_back(Join(root_, parts_) + "\\" + name + "=" + shown);
  }

  MemoryRegistry* registry_;
  RootKey root_;
  std::vector<std::string> parts_;
  Node* node_;  // nodes are never removed, so this stays valid
  bool writable_;
};

MemoryRegistry::MemoryRegistry(bool wow64) : wow64_(wow64) {
  // Both roots exist from the start, so Find and Make can start from them without a null check.
  roots_[0].reset(new Node);
  roots_[1].reset(new Node);
}

// Defined here because destroying the roots needs the complete Node.
MemoryRegistry::~MemoryRegistry() = default;

bool MemoryRegistry::Resolve(RootKey root, const std::string& path, bool apply_view,
                             std::vector<std::string>* parts) const {
  // The view counts only when the caller asks for it and the registry was built with it.
  return SplitRegistryPath(root, path, apply_view && wow64_, parts);
}

MemoryRegistry::Node* MemoryRegistry::Find(RootKey root,
                                           const std::vector<std::string>& parts) const {
  // With no parts the loop is skipped and the root itself is the result.
  Node* node = roots_[Index(root)].get();
  for (const std::string& part : parts) {
    auto it = node->children.find(AnsiUpper(part));
    if (it == node->children.end()) return nullptr;
    node = it->second.get();
  }
  return node;
}

MemoryRegistry::Node* MemoryRegistry::Make(RootKey root, const std::vector<std::string>& parts) {
  Node* node = roots_[Index(root)].get();
  for (const std::string& part : parts) {
    // A missing child appears as a null pointer and is filled at once; an existing one keeps its
    // first spelling.
    std::unique_ptr<Node>& child = node->children[AnsiUpper(part)];
    if (!child) {
      child.reset(new Node);
      child->name = part;
    }
    node = child.get();
  }
  return node;
}

std::string MemoryRegistry::FailKey(RootKey root, const std::vector<std::string>& parts,
                                    const std::string& name) const {
  // The whole text is upper-cased, so a mark set for "NAME" also catches a write to "name".
  return AnsiUpper(Join(root, parts) + "\\" + name);
}

std::unique_ptr<RegistryKey> MemoryRegistry::OpenKey(RootKey root, const std::string& path,
                                                     RegAccess access) {
  std::vector<std::string> parts;
  if (!Resolve(root, path, true, &parts)) return nullptr;
  bool writable = access == RegAccess::kAll;
  // Refused here rather than at the first write; opening the same key for reading still works.
  if (writable && read_only_[Index(root)]) return nullptr;
  Node* node = Find(root, parts);
  if (!node) return nullptr;
  return std::unique_ptr<RegistryKey>(new Key(this, root, std::move(parts), node, writable));
}

Status MemoryRegistry::CreateKey(RootKey root, const std::string& path,
                                 std::unique_ptr<RegistryKey>* key) {
  // Cleared first, so a failure never leaves the caller holding an earlier key.
  key->reset();
  std::vector<std::string> parts;
  if (!Resolve(root, path, true, &parts)) return Status::Failed("The parameter is incorrect.");
  if (read_only_[Index(root)]) return Status::Failed("Access is denied.");
  // An existing key is opened as it stands, values included.
  Node* node = Make(root, parts);
  key->reset(new Key(this, root, std::move(parts), node, true));
  return Status();
}

bool MemoryRegistry::DeleteEmptyKey(RootKey root, const std::string& path) {
  std::vector<std::string> parts;
  // The test for no parts protects parts.back() below and keeps a root from being deleted.
  if (!Resolve(root, path, true, &parts) || parts.empty() || read_only_[Index(root)]) return false;
  const std::string last = parts.back();
  parts.pop_back();
  Node* parent = Find(root, parts);
  if (!parent) return false;
  auto it = parent->children.find(AnsiUpper(last));
  if (it == parent->children.end() || !it->second->children.empty() ||
      !it->second->values.empty()) {
    return false;
  }
  parent->children.erase(it);
  return true;
}

void MemoryRegistry::SetValue(RootKey root, const std::string& path, const std::string& name,
                              uint32_t type, const std::string& data) {
  std::vector<std::string> parts;
  if (!Resolve(root, path, false, &parts)) throw Exception("Bad registry path " + path);
  // Goes past the read-only flag, the failing marks and the log, so a test can seed a root that is
  // already read-only.
  auto& slot = Make(root, parts)->values[AnsiUpper(name)];
  if (slot.first.empty()) slot.first = name;
  slot.second.type = type;
  slot.second.data = data;
}

void MemoryRegistry::SetString(RootKey root, const std::string& path, const std::string& name,
                               const std::string& text, uint32_t type) {
  SetValue(root, path, name, type, text + '\0');
}

void MemoryRegistry::SetDword(RootKey root, const std::string& path, const std::string& name,
                              uint32_t value) {
  SetValue(root, path, name, kRegDword, DwordValue(value).data);
}

bool MemoryRegistry::GetValue(RootKey root, const std::string& path, const std::string& name,
                              RegValue* out) const {
  std::vector<std::string> parts;
  if (!Resolve(root, path, false, &parts)) return false;
  Node* node = Find(root, parts);
  if (!node) return false;
  auto it = node->values.find(AnsiUpper(name));
  // `out` is left untouched on each path that returns false.
  if (it == node->values.end()) return false;
  *out = it->second.second;
  return true;
}

std::string MemoryRegistry::GetString(RootKey root, const std::string& path,
                                      const std::string& name) const {
  RegValue value;
  if (!GetValue(root, path, name, &value)) return "";
  std::string text = value.data;
  // Drops one zero at most and ignores the type. A missing value and an empty one both read as "",
  // so use GetValue to tell them apart.
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

bool MemoryRegistry::HasKey(RootKey root, const std::string& path) const {
  std::vector<std::string> parts;
  return Resolve(root, path, false, &parts) && Find(root, parts) != nullptr;
}

void MemoryRegistry::SetReadOnly(RootKey root, bool read_only) {
  read_only_[Index(root)] = read_only;
}

void MemoryRegistry::FailValueWrite(RootKey root, const std::string& path,
                                    const std::string& name) {
  std::vector<std::string> parts;
  if (!Resolve(root, path, false, &parts)) throw Exception("Bad registry path " + path);
  // The value need not exist yet. The mark stops every later write through a key, whatever its
  // type, but not SetValue on the registry.
  failing_.insert(FailKey(root, parts, name));
}

}  // namespace testing
}  // namespace platform
