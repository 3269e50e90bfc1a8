/*
 * Parses the whole profile once in the constructor and answers every later read from memory. The
 * bytes are decoded to Windows-1252 first, then split into trimmed lines that fill sections_ in
 * file order, repeats included. Both readers go through FindSection, so they agree on which of two
 * equal sections is seen.
 */
#include "platform/ini_profile.h"

#include <algorithm>
#include <cstdint>

#include "platform/codepage.h"

namespace platform {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n' || c == '\x1A';
}

std::string Trim(const std::string& s, size_t begin, size_t end) {
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

std::string Trim(const std::string& s) { return Trim(s, 0, s.size()); }

std::string Unquote(const std::string& value) {
  // A lone quote is both front and back, so without the size test it would be read as an empty
  // value.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// The file's text in Windows-1252, whatever form it was saved in.
std::string DecodeText(const std::string& bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return Utf8ToAnsi(bytes.substr(3));
  if (bytes.compare(0, 2, "\xFF\xFE") == 0) return Utf16ToAnsi(Utf16Units(bytes.substr(2), false));
  if (bytes.compare(0, 2, "\xFE\xFF") == 0) return Utf16ToAnsi(Utf16Units(bytes.substr(2), true));
  return bytes;
}

}  // namespace

IniProfile::IniProfile(const std::string& bytes) {
  const std::string text = DecodeText(bytes);
  Section* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text, pos, end);
    pos = end + 1;
    // CR LF counts as one line end; LF CR yields an extra empty line, skipped below.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++pos;

    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.rfind(']');
      if (close != std::string::npos) {
        sections_.push_back({Trim(line, 1, close), {}});
        // push_back may move the sections, so the pointer is taken anew after each one.
        current = &sections_.back();
        continue;
      }
    }
    if (current == nullptr) continue;  // Windows ignores lines before the first section
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      current->keys.push_back({line, std::string(), false});
    } else {
      // Blanks go before the quotes, so those inside survive: "  ' in '  " gives " in ".
      current->keys.push_back({Trim(line, 0, eq), Unquote(Trim(line, eq + 1, line.size())), true});
    }
  }
}

const IniProfile::Section* IniProfile::FindSection(const std::string& name) const {
  const std::string wanted = Trim(name);
  for (const Section& s : sections_) {
    if (AnsiEqualNoCase(s.name, wanted)) return &s;
  }
  return nullptr;
}

std::string IniProfile::ReadString(const std::string& section, const std::string& key,
                                   const std::string& default_value) {
  const std::string wanted = Trim(key);
  const Section* s = FindSection(section);
  // A line "=v" is stored under an empty name; this test keeps an empty request from matching it.
  if (s != nullptr && !wanted.empty()) {
    for (const Key& k : s->keys) {
      if (!AnsiEqualNoCase(k.name, wanted)) continue;
      if (k.has_value) return k.value.substr(0, kMaxValue);
      break;  // the first key of that name decides, even without a value
    }
  }
  size_t end = default_value.find_last_not_of(' ');
  return default_value.substr(0, end == std::string::npos ? 0 : std::min(end + 1, kMaxValue));
}

std::vector<std::string> IniProfile::ReadSection(const std::string& section) {
  std::vector<std::string> names;
  const Section* s = FindSection(section);
  if (s == nullptr) return names;
  size_t room = kListingBytes - 2;  // the two closing zero bytes
  for (const Key& k : s->keys) {
    if (!k.has_value || k.name.empty()) continue;
    if (room == 0) break;
    names.push_back(k.name.substr(0, room));
    // The min stops the unsigned count wrapping below zero. With names of 8190 and 8192
    // characters, the first leaves 16382 - 8191 = 8191, so the second is cut to 8191 and room
    // becomes 0.
    room -= std::min(room, k.name.size() + 1);
  }
  return names;
}

}  // namespace platform
