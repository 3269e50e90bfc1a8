#ifndef PLATFORM_INI_PROFILE_H_
#define PLATFORM_INI_PROFILE_H_

#include <string>
#include <vector>

#include "platform/profile.h"

namespace platform {

// A profile parsed once from the bytes of a file, read with the rules of the
// Windows profile API:
// - Lines end at CR LF, LF or a lone CR. Blanks (space, tab, VT, FF, ^Z) are
//   dropped around section names, key names and values, and around the
//   section and key asked for.
// - A line whose first non-blank is ';' is a comment. A line starting with '['
//   names a section up to its last ']'; without a ']' it is a key line. Lines
//   before the first section belong to no section.
// - A key line is split at its first '='; one without '=' is a key without a
//   value: it is not listed and reading it gives the default. So is a key
//   with an empty name.
// - A value wrapped in a matching pair of '"' or '\'' loses them, and is then
//   cut to 2047 characters.
// - Sections and keys match regardless of letter case; only the first of two
//   equal sections is seen, and the first of two equal keys is read (the key
//   listing shows both).
// - A file starting with a UTF-8 or UTF-16 byte order mark is read as such
//   and converted to Windows-1252; any other file is Windows-1252.
class IniProfile : public Profile {
 public:
  explicit IniProfile(const std::string& bytes);

  // A default takes the place of a value: its trailing spaces are dropped and
  // it is cut to 2047 characters.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& default_value) override;
  // The listing behaves as a 16384-byte buffer that holds every name followed
  // by one zero byte and ends in two zero bytes: the names read are those in
  // the first 16382 bytes of the names-and-zeros sequence, and a name that
  // crosses that limit is listed with the part of it that fits.
  std::vector<std::string> ReadSection(const std::string& section) override;

  static constexpr size_t kMaxValue = 2047;
  static constexpr size_t kListingBytes = 16384;

 private:
  struct Key {
    std::string name, value;
    bool has_value;
  };
  struct Section {
    std::string name;
    std::vector<Key> keys;
  };

  const Section* FindSection(const std::string& name) const;

  std::vector<Section> sections_;
};

}  // namespace platform

#endif  // PLATFORM_INI_PROFILE_H_
