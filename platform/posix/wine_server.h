#ifndef PLATFORM_POSIX_WINE_SERVER_H_
#define PLATFORM_POSIX_WINE_SERVER_H_

#include <sys/stat.h>

#include <string>
#include <vector>

namespace platform {
namespace posix {

// A Wine server that runs for a prefix holds the prefix's registry in memory
// and saves it over the hive files from time to time and when it exits, so
// whatever else writes those files meanwhile is lost.
//
// A server lives in a folder named after the prefix folder's device and inode
// ("server-<dev>-<inode>", in hex) that holds a file "lock", on which the
// running server keeps a write lock. Wine builds put that folder in one of two
// places:
//   - /tmp/.wine-<uid>/ (Wine as its makers ship it);
//   - a private folder with a random name under the temporary folder, whose
//     name the server writes into the file "wineserver" at the prefix's root
//     (Debian's Wine).
// Folders and lock files stay behind when a server is gone, so only a lock
// that some process holds counts.

// The user's own folder of Wine's servers, "/tmp/.wine-<uid>".
std::string WineUserFolder();
// How Wine names what belongs to the folder `st` is of: its device and inode,
// in hex, "<dev>-<inode>".
std::string DeviceInodeName(const struct stat& st);

// Every folder where a server for the prefix `folder` would live, those that
// do not exist included; empty when the prefix folder itself does not exist.
// The private folder is looked for below $TMPDIR and below /tmp, since a
// server started from another shell may have seen another TMPDIR.
std::vector<std::string> WineServerFolders(const std::string& folder);

// Whether a server runs for the prefix `folder`, its lock tested as Wine's
// own tools test it (a write lock on the first byte held by some process).
// When one does, `*pid` (if given) is the process that holds the lock, or 0
// when the system does not say.
bool WineServerRuns(const std::string& folder, long* pid = nullptr);

// Lets the Windows program that started this process (Wine's uninstaller,
// which waits for it) end first: forks; the caller returns false at once
// and is to exit, the child, in a session of its own, returns true once no
// server runs for the prefix `folder`, or after `timeout_seconds`.
bool ContinueAfterWineServer(const std::string& folder, unsigned timeout_seconds);

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_WINE_SERVER_H_
