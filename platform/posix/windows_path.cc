/*
 * Turns Windows path text into a drive letter and a list of resolved names, and matches names
 * against wildcards, working on strings alone. ParseWindowsPath first picks a starting point from
 * the prefix, then walks the components, passing each one it keeps through IsValidName. Both
 * matching and parsing work byte by byte, which suits the single-byte text.
 */
#include "platform/posix/windows_path.h"

#include <cstring>

#include "platform/codepage.h"

namespace platform {
namespace posix {

// The unsigned type matters: as a signed char, 0xE9 would be negative and fail the 0x20 test. That
// test also catches a zero byte before strchr could match its own terminator.
bool IsValidName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || std::strchr("<>:\"|?*/\\", c) != nullptr) return false;
  }
  return true;
}

namespace {

// Only the last '*' needs remembering, since a longer run for an earlier one cannot help. With
// "a*b*c" and "aXbYbc", the second '*' first takes nothing, then grows over "Y" and "b" until 'c'
// matches.
bool Match(const char* p, const char* p_end, const char* n, const char* n_end) {
  // Greedy matching with one backtrack point for the last '*' seen.
  const char* star = nullptr;
  const char* star_n = nullptr;
  while (n != n_end) {
    if (p != p_end && *p == '*') {
      star = ++p;
      star_n = n;
    } else if (p != p_end && (*p == '?' || AnsiUpperChar(*p) == AnsiUpperChar(*n))) {
      ++p;
      ++n;
    } else if (star != nullptr) {
      p = star;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p != p_end && *p == '*') ++p;
  return p == p_end;
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  const char* p = pattern.data();
  const char* p_end = p + pattern.size();
  const char* n = name.data();
  const char* n_end = n + name.size();
  if (Match(p, p_end, n, n_end)) return true;
  // The old rule that an extension of "*" allows no extension at all.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos) {
    // "readme.*" is retried as "readme", so it matches "README".
    return Match(p, p_end - 2, n, n_end);
  }
  return false;
}

std::string WindowsPath::ToString() const {
  std::string text(1, drive);
  text += ":\\";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += '\\';
    text += names[i];
  }
  return text;
}

PathError ParseWindowsPath(const std::string& path, const WindowsPath& current, WindowsPath* out) {
  std::string p = path;
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  if (p.empty() || p.compare(0, 2, "\\\\") == 0) return PathError::kBadPath;

  WindowsPath result;
  size_t pos = 0;
  const unsigned char first = static_cast<unsigned char>(p[0]);
  // Setting bit 0x20 folds letters to lower case. '1' stays outside the range, so "1:\x" is taken
  // as relative and its colon is refused later.
  if (p.size() >= 2 && p[1] == ':' && ((first | 0x20) >= 'a' && (first | 0x20) <= 'z')) {
    result.drive = static_cast<char>(first & ~0x20);
    pos = 2;
    if (pos < p.size() && p[pos] == '\\') {
      ++pos;
    } else if (result.drive == current.drive) {
      result.names = current.names;
    }
  } else if (p[0] == '\\') {
    result.drive = current.drive;
    pos = 1;
  } else {
    result = current;
  }

  const bool ends_in_separator = p.back() == '\\';
  while (pos < p.size()) {
    size_t end = p.find('\\', pos);
    if (end == std::string::npos) end = p.size();
    std::string name = p.substr(pos, end - pos);
    const bool last = end == p.size();
    pos = end + 1;

    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!result.names.empty()) result.names.pop_back();
      continue;
    }
    // "dir." becomes "dir", but "dir.." stays whole because another period comes before the last.
    if (name.size() >= 2 && name.back() == '.' && name[name.size() - 2] != '.') name.pop_back();
    if (last && !ends_in_separator) {
      while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
      if (name.empty()) continue;
    }
    if (!IsValidName(name)) return PathError::kInvalidName;
    result.names.push_back(name);
  }
  *out = result;
  // `out` is written only on success, so a refused path leaves it untouched.
  return PathError::kNone;
}

bool IsNetworkPath(const std::string& path) {
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

}  // namespace posix
}  // namespace platform
