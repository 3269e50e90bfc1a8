#ifndef PLATFORM_POSIX_HIVE_H_
#define PLATFORM_POSIX_HIVE_H_

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace platform {
namespace posix {

// A key path below the hive's root, one name per component.
using KeyPath = std::vector<std::u16string>;

// One registry file in Wine's text format ("WINE REGISTRY Version 2").
// Loading checks every line; a change rewrites only the lines of the key it
// touches (and inserts new keys where Wine's sorted order puts them), so every
// other byte of the file, comments and odd spacing included, is saved as it
// was read.
class Hive {
 public:
  // Data as Windows stores it: string types are UTF-16LE with their
  // terminating zero, other types raw bytes.
  struct Value {
    uint32_t type = 0;
    std::string data;
  };

  // Raises platform::Exception "<origin>: line N: <problem>" when `text` is
  // not a hive this class understands.
  Hive(std::string text, const std::string& origin);
  Hive(Hive&&) noexcept;
  Hive& operator=(Hive&&) noexcept;
  ~Hive();

  // The text of an empty hive as Wine starts one: the header, the comment
  // naming the root (`relative_to`, for example "REGISTRY\\Machine") and, when
  // `arch` is not empty, the "#arch=" line.
  static std::string EmptyText(const std::string& relative_to, const std::string& arch);

  // "win32", "win64", or "" when the file has no #arch line.
  const std::string& arch() const { return arch_; }

  // A key exists when it has its own line or some key below it has one.
  bool HasKey(const KeyPath& path) const;
  // False when the key or the value is missing; "" names the default value.
  bool GetValue(const KeyPath& path, const std::u16string& name, Value* out) const;
  // The names of the key's values, each once, in the file's order; none
  // when the key is missing.
  std::vector<std::u16string> ValueNames(const KeyPath& path) const;

  // Times are FILETIME ticks (100 ns since 1601), written as Wine writes a
  // key's last-write time.
  // Gives the key a line of its own unless it exists; true when it added it.
  bool AddKey(const KeyPath& path, uint64_t now);
  // Stores a string value (REG_SZ, REG_EXPAND_SZ) of `text` plus its
  // terminating zero, creating the key, and stamps the key with `now`.
  void SetString(const KeyPath& path, const std::u16string& name, uint32_t type,
                 const std::u16string& text, uint64_t now);
  // Stores a value of any type as Wine writes it (text for a string type that
  // ends in its zero, "dword:" for four bytes of REG_DWORD, hex otherwise),
  // stamping its key like SetString.
  void SetValue(const KeyPath& path, const std::u16string& name, const Value& value,
                uint64_t now);
  // Removes a value and stamps its key with `now`; false when the key or the
  // value is missing. The key stays, empty or not.
  bool DeleteValue(const KeyPath& path, const std::u16string& name, uint64_t now);
  // Removes a key that has a line of its own, no values and no key below it,
  // as AddKey made it; false (nothing changed) otherwise. A key above that
  // only it implied stays, on a line of its own stamped `now`, as Wine keeps
  // an empty key.
  bool RemoveEmptyKey(const KeyPath& path, uint64_t now);

  std::string Serialize() const;

 private:
  struct Block;

  Block* FindBlock(const std::u16string& folded) const;
  Block& MakeBlock(const KeyPath& path, uint64_t now);
  // The text of the last key (the preamble when there is none), made
  // changeable.
  std::string* LastText();
  // Gives value `name` the value line text `data` ("dword:...\n").
  void SetData(const KeyPath& path, const std::u16string& name, const std::string& data,
               uint64_t now);

  std::string text_;  // the file as read; unchanged blocks point into it
  std::string preamble_;
  std::string arch_;
  std::list<Block> blocks_;  // in file order
  std::map<std::u16string, Block*> index_;  // folded path -> its block
};

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_HIVE_H_
