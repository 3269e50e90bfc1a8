#include "tools/pe_resource_directory.h"

#include <algorithm>
#include <map>

#include "platform/codepage.h"
#include "platform/exception.h"

namespace tools {
namespace {

constexpr uint32_t kTableSize = 16, kTableEntrySize = 8, kDataEntrySize = 16;
constexpr uint32_t kNamedOrTable = 0x80000000;

void Put16(std::string& out, size_t at, uint16_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& out, size_t at, uint32_t v) {
  Put16(out, at, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, at + 2, static_cast<uint16_t>(v >> 16));
}

uint32_t Align(uint64_t value, uint32_t alignment) {
  return static_cast<uint32_t>((value + alignment - 1) / alignment * alignment);
}

// A table of `named` entries named by text; its time stamp and version stay
// zero so that the same items give the same bytes.
void PutTable(std::string& out, uint32_t at, size_t named) {
  Put16(out, at + 12, static_cast<uint16_t>(named));
}

}  // namespace

PeResourceLayout LayOutResources(const std::vector<PeResourceItem>& items, uint32_t section_rva) {
  // Types and, within each, names in the loader's order: code units compared
  // one by one, a shorter name before the longer one it begins.
  std::map<std::u16string, std::vector<size_t>> types;
  for (size_t i = 0; i < items.size(); ++i) types[items[i].type].push_back(i);
  for (auto& [type, names] : types) {
    std::sort(names.begin(), names.end(),
              [&](size_t a, size_t b) { return items[a].name < items[b].name; });
    for (size_t k = 1; k < names.size(); ++k) {
      if (items[names[k]].name == items[names[k - 1]].name) {
        throw platform::Exception("The resource \"" + platform::Utf16ToAnsi(items[names[k]].name) +
                                  "\" of type \"" + platform::Utf16ToAnsi(type) + "\" is given twice.");
      }
    }
  }

  // Where everything goes: the root table, one table per type, one language
  // table per item, the data entries, the names, then the items' bytes.
  uint32_t at = kTableSize + kTableEntrySize * static_cast<uint32_t>(types.size());
  std::map<std::u16string, uint32_t> type_table;
  for (const auto& [type, names] : types) {
    type_table[type] = at;
    at += kTableSize + kTableEntrySize * static_cast<uint32_t>(names.size());
  }
  std::vector<uint32_t> language_table(items.size()), data_entry(items.size());
  for (size_t i = 0; i < items.size(); ++i, at += kTableSize + kTableEntrySize) language_table[i] = at;
  for (size_t i = 0; i < items.size(); ++i, at += kDataEntrySize) data_entry[i] = at;
  std::map<std::u16string, uint32_t> text;  // each type and name once
  for (const auto& [type, names] : types) {
    text.emplace(type, 0);
    for (size_t i : names) text.emplace(items[i].name, 0);
  }
  for (auto& [string, offset] : text) {
    offset = at;
    at += 2 + 2 * static_cast<uint32_t>(string.size());
  }

  // The bytes in the tree's order, as resource compilers place them (and
  // as some readers expect).
  PeResourceLayout layout;
  layout.data_offsets.resize(items.size());
  const uint32_t directory_size = Align(at, 8);
  for (const auto& [type, names] : types) {
    for (size_t i : names) {
      at = Align(at, 8);
      layout.data_offsets[i] = at;
      if (items[i].size > 0x7FFFFFFF - at)
        throw platform::Exception("The resources are too large for a Windows program.");
      at += items[i].size;
    }
  }
  layout.size = at;
  std::string& out = layout.directory;
  out.assign(directory_size, '\0');

  PutTable(out, 0, types.size());
  uint32_t entry = kTableSize;
  for (const auto& [type, names] : types) {
    Put32(out, entry, kNamedOrTable | text[type]);
    Put32(out, entry + 4, kNamedOrTable | type_table[type]);
    entry += kTableEntrySize;
    PutTable(out, type_table[type], names.size());
    uint32_t name_entry = type_table[type] + kTableSize;
    for (size_t i : names) {
      Put32(out, name_entry, kNamedOrTable | text[items[i].name]);
      Put32(out, name_entry + 4, kNamedOrTable | language_table[i]);
      name_entry += kTableEntrySize;
    }
  }
  for (size_t i = 0; i < items.size(); ++i) {
    Put16(out, language_table[i] + 14, 1);  // one entry, by number
    Put32(out, language_table[i] + kTableSize, kPeResourceLanguage);
    Put32(out, language_table[i] + kTableSize + 4, data_entry[i]);
    Put32(out, data_entry[i], section_rva + layout.data_offsets[i]);
    Put32(out, data_entry[i] + 4, items[i].size);
  }
  for (const auto& [string, offset] : text) {
    Put16(out, offset, static_cast<uint16_t>(string.size()));
    for (size_t k = 0; k < string.size(); ++k) Put16(out, offset + 2 + 2 * k, string[k]);
  }
  return layout;
}

}  // namespace tools
