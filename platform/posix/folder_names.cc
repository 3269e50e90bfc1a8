/*
 * Finds names in host folders regardless of letter case and remembers the listings of recent
 * folders to save repeated scans. MayHold answers from a listing whose stamp still matches and
 * otherwise reads the folder again through ScanFolder. Added and Made carry our own changes into
 * the listings. Known and Remember keep listings_ in order of use.
 */
#include "platform/posix/folder_names.h"

#include <dirent.h>

#include <algorithm>
#include <functional>

#include "platform/codepage.h"

namespace platform {
namespace posix {

namespace {

// Whether the host name `host` (UTF-8) is `name` (Windows-1252) regardless
// of letter case. ASCII names, nearly all of them, compare without
// converting.
bool SameHostName(const char* host, const std::string& name) {
  size_t i = 0;
  for (; host[i] != '\0'; ++i) {
    // Starts over on the whole name, as one Windows-1252 character may take several UTF-8 bytes
    // and the two indexes would no longer match.
    if (static_cast<unsigned char>(host[i]) >= 0x80) return AnsiEqualNoCase(Utf8ToAnsi(host), name);
    if (i == name.size() || AnsiUpperChar(host[i]) != AnsiUpperChar(name[i])) return false;
  }
  return i == name.size();
}

// What a folder's names are remembered by: the hash of a Windows-1252 name
// in upper case, so all its letter cases share one.
size_t NameKey(const std::string& ansi) { return std::hash<std::string>()(AnsiUpper(ansi)); }

}  // namespace

bool ScanFolder(const std::string& folder, const std::string& name, std::string* found,
                std::unordered_set<size_t>* keys) {
  if (found != nullptr) found->clear();
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const struct dirent* e = readdir(dir)) {
    if (keys != nullptr) keys->insert(NameKey(Utf8ToAnsi(e->d_name)));
    if (found != nullptr && SameHostName(e->d_name, name) &&
        (found->empty() || e->d_name < *found)) {
      *found = e->d_name;
    }
  }
  closedir(dir);
  return true;
}

bool FolderNames::MayHold(const std::string& folder, const struct stat& now, const std::string& name) {
  Listing* known = Known(folder);
  // The stamp is the one the caller took before the listing, so a change made while the folder is
  // read leaves a stamp that no longer matches, and the next look lists again.
  if (known == nullptr || !(known->stamp == Stamp(now))) {
    Listing listing{folder, Stamp(now), {}};
    if (!ScanFolder(folder, "", nullptr, &listing.keys)) return false;
    known = Remember(std::move(listing));
  }
  return known->keys.count(NameKey(name)) != 0;
}

void FolderNames::Added(const std::string& folder, const struct stat& before, const std::string& name) {
  Listing* known = Known(folder);
  // A listing that was already out of date stays so; giving it a new stamp would hide the changes
  // it missed.
  if (known == nullptr || !(known->stamp == Stamp(before))) return;
  struct stat now;
  if (stat(folder.c_str(), &now) != 0) {
    known->folder.clear();  // never matches again
    return;
  }
  known->keys.insert(NameKey(name));
  known->stamp = Stamp(now);
}

bool FolderNames::KnownEmpty(const std::string& folder, const struct stat& now) {
  Listing* known = Known(folder);
  // A listing read from disk normally holds the keys of "." and "..", so an empty set comes from
  // Made with no Added since.
  return known != nullptr && known->stamp == Stamp(now) && known->keys.empty();
}

void FolderNames::Made(const std::string& folder) {
  struct stat now;
  if (stat(folder.c_str(), &now) == 0) Remember(Listing{folder, Stamp(now), {}});
}

FolderNames::Listing* FolderNames::Known(const std::string& folder) {
  for (size_t i = listings_.size(); i-- > 0;) {
    if (listings_[i].folder != folder) continue;
    // Moves the one found to the back and keeps the order of the rest: A, B, C with A found
    // becomes B, C, A. Pointers returned earlier may then name another listing.
    std::rotate(listings_.begin() + i, listings_.begin() + i + 1, listings_.end());
    return &listings_.back();
  }
  return nullptr;
}

FolderNames::Listing* FolderNames::Remember(Listing listing) {
  if (Listing* known = Known(listing.folder)) {
    *known = std::move(listing);
    return known;
  }
  if (listings_.size() == kListings) listings_.erase(listings_.begin());
  listings_.push_back(std::move(listing));
  return &listings_.back();
}

}  // namespace posix
}  // namespace platform
