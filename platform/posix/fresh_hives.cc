/*
 * Builds the text of a new prefix's machine and user hives and writes whichever is missing. Each
 * builder starts from an empty hive text, sets its values through Hive, which puts keys and values
 * in their places, and returns the serialized result. EnsureHives takes the writer lock first and
 * then handles the two files one after the other.
 */
#include "platform/posix/fresh_hives.h"

#include <errno.h>
#include <sys/stat.h>

#include "platform/codepage.h"
#include "platform/posix/hive.h"
#include "platform/posix/hive_file.h"
#include "platform/registry.h"

namespace platform {
namespace posix {

namespace {

// lstat does not follow links, so a dangling link counts as present and is not replaced. Other
// errors than ENOENT also count as present.
bool Missing(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

KeyPath Path(std::initializer_list<const char16_t*> parts) {
  KeyPath path;
  for (const char16_t* p : parts) path.push_back(p);
  return path;
}

}  // namespace

std::string FreshMachineHive(const std::string& path) {
  // EmptyText copies this text as it is, so the doubled backslashes are the escaped form the file
  // shows. The path serves to name the hive in error texts.
  Hive hive(Hive::EmptyText("REGISTRY\\\\Machine", "win64"), path);
  const uint64_t now = NowTicks();
  const KeyPath native = Path({u"Software", u"Microsoft", u"Windows", u"CurrentVersion"});
  // The view of 32-bit programs: here the plain ProgramFilesDir names the x86 folder, whereas the
  // native key gives the 64-bit one.
  const KeyPath wow = Path({u"Software", u"Wow6432Node", u"Microsoft", u"Windows",
                            u"CurrentVersion"});
  struct {
    const KeyPath* key;
    const char16_t* name;
    const char16_t* value;
  } values[] = {
      {&native, u"CommonFilesDir", u"C:\\Program Files\\Common Files"},
      {&native, u"CommonFilesDir (x86)", u"C:\\Program Files (x86)\\Common Files"},
      {&native, u"ProgramFilesDir", u"C:\\Program Files"},
      {&native, u"ProgramFilesDir (x86)", u"C:\\Program Files (x86)"},
      {&wow, u"CommonFilesDir", u"C:\\Program Files (x86)\\Common Files"},
      {&wow, u"CommonFilesDir (x86)", u"C:\\Program Files (x86)\\Common Files"},
      {&wow, u"ProgramFilesDir", u"C:\\Program Files (x86)"},
      {&wow, u"ProgramFilesDir (x86)", u"C:\\Program Files (x86)"},
  };
  for (const auto& v : values) hive.SetString(*v.key, v.name, kRegSz, v.value, now);
  return hive.Serialize();
}

std::string FreshUserHive(const std::string& path, const std::string& user) {
  Hive hive(Hive::EmptyText("REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000", "win64"), path);
  const KeyPath shell = Path({u"Software", u"Microsoft", u"Windows", u"CurrentVersion",
                              u"Explorer", u"Shell Folders"});
  const std::u16string profile = u"C:\\users\\" + Utf8ToUtf16(user);
  const std::u16string start = profile + u"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu";
  struct {
    const char16_t* name;
    std::u16string value;
  } values[] = {
      {u"AppData", profile + u"\\AppData\\Roaming"},
      {u"Desktop", profile + u"\\Desktop"},
      {u"Personal", profile + u"\\Documents"},
      {u"Programs", start + u"\\Programs"},
      {u"Start Menu", start},
      {u"Startup", start + u"\\Programs\\StartUp"},
  };
  // One time for all values, so the key's stamp does not depend on how long the loop takes.
  const uint64_t now = NowTicks();
  for (const auto& v : values) hive.SetString(shell, v.name, kRegSz, v.value, now);
  return hive.Serialize();
}

void EnsureHives(const std::string& folder, const std::string& user) {
  // Held over both the look and the write, so that another process taking the same lock cannot
  // make a hive in between and have it overwritten.
  WriterLock lock(folder);
  const std::string system = folder + "/system.reg";
  if (Missing(system)) ReplaceFile(system, FreshMachineHive(system));
  const std::string user_hive = folder + "/user.reg";
  if (Missing(user_hive)) ReplaceFile(user_hive, FreshUserHive(user_hive, user));
}

}  // namespace posix
}  // namespace platform
