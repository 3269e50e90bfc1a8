#include "platform/win32/win32_file_system.h"

#include <algorithm>
#include <functional>

#include "platform/exception.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace win32 {
namespace {

// A full disk is its own kind, as on Linux, so a report can say so first.
[[noreturn]] void Raise(const char* what, const std::string& path, DWORD error) {
  const std::string text = std::string(what) + " \"" + path + "\". " + SystemMessage(error);
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) throw DiskFull(text);
  throw Exception(text);
}

// ReadFile and WriteFile take a 32-bit count.
constexpr size_t kMaxPiece = 1u << 30;

class Win32File : public File {
 public:
  Win32File(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  ~Win32File() override { CloseHandle(handle_); }

  size_t Read(void* buffer, size_t n) override {
    size_t done = 0;
    while (done < n) {
      DWORD got = 0;
      const DWORD piece = static_cast<DWORD>(std::min(n - done, kMaxPiece));
      if (!ReadFile(handle_, static_cast<char*>(buffer) + done, piece, &got, nullptr))
        Raise("Cannot read file", path_, GetLastError());
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  void Write(const void* buffer, size_t n) override {
    size_t done = 0;
    while (done < n) {
      DWORD put = 0;
      const DWORD piece = static_cast<DWORD>(std::min(n - done, kMaxPiece));
      if (!WriteFile(handle_, static_cast<const char*>(buffer) + done, piece, &put, nullptr))
        Raise("Cannot write to file", path_, GetLastError());
      if (put == 0) Raise("Cannot write to file", path_, ERROR_DISK_FULL);
      done += put;
    }
  }

  // A negative offset is refused by the system itself (ERROR_NEGATIVE_SEEK).
  void Seek(int64_t offset) override {
    LARGE_INTEGER to;
    to.QuadPart = offset;
    if (!SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN))
      Raise("Cannot seek in file", path_, GetLastError());
  }

  int64_t Position() override {
    LARGE_INTEGER zero, at;
    zero.QuadPart = 0;
    if (!SetFilePointerEx(handle_, zero, &at, FILE_CURRENT))
      Raise("Cannot seek in file", path_, GetLastError());
    return at.QuadPart;
  }

  int64_t Size() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size)) Raise("Cannot read file", path_, GetLastError());
    return size.QuadPart;
  }

  void Sync() override {
    if (!FlushFileBuffers(handle_)) Raise("Cannot write to file", path_, GetLastError());
  }

 private:
  HANDLE handle_;
  std::string path_;
};

DWORD ShareFlags(ShareMode share) {
  switch (share) {
    case ShareMode::kExclusive:
      return 0;
    case ShareMode::kDenyWrite:
      return FILE_SHARE_READ;
    case ShareMode::kDenyNone:
      break;
  }
  return FILE_SHARE_READ | FILE_SHARE_WRITE;
}

std::unique_ptr<File> Open(const char* what, const std::string& path, DWORD access, DWORD share,
                           DWORD disposition) {
  HANDLE h = CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) Raise(what, path, GetLastError());
  return std::make_unique<Win32File>(h, path);
}

// The attribute rule of the class library's FindFirst: an entry is left out
// when it has a folder, hidden, system or volume bit that the mask lacks.
bool Excluded(DWORD attributes, uint32_t attr_mask) {
  const uint32_t exclude = ~attr_mask & (kAttrHidden | kAttrSystem | kAttrVolumeLabel | kAttrDirectory);
  return (attributes & exclude) != 0;
}

void Fill(const WIN32_FIND_DATAA& found, FindData* out) {
  out->name = found.cFileName;
  out->attributes = found.dwFileAttributes;
  out->size = (static_cast<int64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

class Win32FindHandle : public FindHandle {
 public:
  Win32FindHandle(HANDLE handle, uint32_t attr_mask) : handle_(handle), attr_mask_(attr_mask) {}
  ~Win32FindHandle() override { FindClose(handle_); }

  bool Next(FindData* out) override {
    WIN32_FIND_DATAA found;
    do {
      if (!FindNextFileA(handle_, &found)) return false;
    } while (Excluded(found.dwFileAttributes, attr_mask_));
    Fill(found, out);
    return true;
  }

 private:
  HANDLE handle_;
  uint32_t attr_mask_;
};

// Calls a GetXxxA(buffer, size) function of the system until its answer fits.
std::string AskSystem(const std::function<DWORD(char*, DWORD)>& ask) {
  std::string text(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = ask(&text[0], static_cast<DWORD>(text.size()));
    if (n == 0) return std::string();
    if (n < text.size()) {
      text.resize(n);
      return text;
    }
    text.resize(n + 1);  // n is the size needed, with the terminating zero
  }
}

DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

}  // namespace

std::unique_ptr<File> Win32FileSystem::CreateFile(const std::string& path) {
  const DWORD a = Attributes(path);
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    Raise("Cannot create file", path, ERROR_CANT_RESOLVE_FILENAME);
  return Open("Cannot create file", path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
}

std::unique_ptr<File> Win32FileSystem::OpenFile(const std::string& path, ShareMode share) {
  return Open("Cannot open file", path, GENERIC_READ, ShareFlags(share), OPEN_EXISTING);
}

std::unique_ptr<File> Win32FileSystem::OpenFileReadWrite(const std::string& path, ShareMode share) {
  return Open("Cannot open file", path, GENERIC_READ | GENERIC_WRITE, ShareFlags(share),
              OPEN_EXISTING);
}

void Win32FileSystem::ReplaceFile(const std::string& path, const std::string& data) {
  const char* what = "Cannot replace file";
  const DWORD a = Attributes(path);
  if (a == INVALID_FILE_ATTRIBUTES) Raise(what, path, GetLastError());
  // The file replaced is a link's target, so that the link stays a link.
  std::string file = path;
  if ((a & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) Raise(what, path, GetLastError());
    file = AskSystem([h](char* buffer, DWORD size) {
      return GetFinalPathNameByHandleA(h, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
    const DWORD error = GetLastError();
    CloseHandle(h);
    if (file.empty()) Raise(what, path, error);
  }
  const DWORD target = Attributes(file);
  if (target == INVALID_FILE_ATTRIBUTES) Raise(what, path, GetLastError());
  if ((target & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
    Raise(what, path, ERROR_ACCESS_DENIED);

  // CREATE_NEW never opens an existing name, a planted link included: a
  // taken name is passed over for the next.
  std::string temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  const DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (DWORD n = 0; h == INVALID_HANDLE_VALUE; ++n) {
    char suffix[16];
    wsprintfA(suffix, ".~%08lx", static_cast<unsigned long>(seed + n * 7919));
    temp = file + suffix;
    h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    const DWORD error = GetLastError();
    if (h == INVALID_HANDLE_VALUE && (n == 100 || (error != ERROR_FILE_EXISTS &&
                                                   error != ERROR_ALREADY_EXISTS))) {
      Raise(what, path, error);
    }
  }
  DWORD error = 0;
  for (size_t done = 0; done < data.size() && error == 0;) {
    DWORD put = 0;
    const DWORD piece = static_cast<DWORD>(std::min(data.size() - done, kMaxPiece));
    if (!WriteFile(h, data.data() + done, piece, &put, nullptr)) {
      error = GetLastError();
    } else if (put == 0) {
      error = ERROR_DISK_FULL;
    }
    done += put;
  }
  if (error == 0 && !FlushFileBuffers(h)) error = GetLastError();
  CloseHandle(h);
  // The old file's attributes go to the new one, which then takes its place
  // in one move; a file open elsewhere cannot be replaced. (ReplaceFileA
  // would carry the security too, but Wine's leaves a file of its own behind
  // in the folder.)
  const DWORD kept = target & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  if (error == 0 && kept != 0 && !SetFileAttributesA(temp.c_str(), kept)) error = GetLastError();
  if (error == 0 && !MoveFileExA(temp.c_str(), file.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != 0) {
    DeleteFileA(temp.c_str());
    Raise(what, path, error);
  }
}

Status Win32FileSystem::DeleteFile(const std::string& path) {
  if (DeleteFileA(path.c_str())) return Status();
  return Status::Failed(SystemMessage(GetLastError()));
}

bool Win32FileSystem::FileExists(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::FolderExists(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Status Win32FileSystem::CreateFolder(const std::string& path) {
  if (CreateDirectoryA(path.c_str(), nullptr)) return Status();
  return Status::Failed(SystemMessage(GetLastError()));
}

Status Win32FileSystem::RemoveFolder(const std::string& path) {
  if (RemoveDirectoryA(path.c_str())) return Status();
  return Status::Failed(SystemMessage(GetLastError()));
}

// The temporary folder is the user's own on Windows; what is left to check
// is that the name is a real folder, not a junction or link to another.
bool Win32FileSystem::IsPrivateFolder(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (a & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

namespace {

// `path` with every link and junction followed, in upper case: the longest
// part of it that exists as the system names it once opened, the rest as
// written. False when no part of it can be opened.
bool Followed(const std::string& path, std::string* out) {
  std::string existing = AskSystem([&](char* buffer, DWORD size) {
    return GetFullPathNameA(path.c_str(), size, buffer, nullptr);
  });
  // A folder given with its trailing backslash is the same place: kept in
  // the part that does not exist, it would make the folder look like
  // another one.
  while (existing.size() > 3 && existing.back() == '\\') existing.pop_back();
  std::string rest;
  for (;;) {
    HANDLE h = CreateFileA(existing.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      char buffer[32768];
      const DWORD n = GetFinalPathNameByHandleA(h, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
      CloseHandle(h);
      if (n == 0 || n >= sizeof buffer) return false;
      std::string final_path(buffer, n);
      if (final_path.compare(0, 4, "\\\\?\\") == 0) final_path.erase(0, 4);
      while (!final_path.empty() && final_path.back() == '\\') final_path.pop_back();
      *out = final_path + rest;
      CharUpperBuffA(&(*out)[0], static_cast<DWORD>(out->size()));
      return true;
    }
    const size_t cut = existing.find_last_of('\\');
    if (cut == std::string::npos || cut < 2 || existing.size() <= 3) return false;
    rest = existing.substr(cut) + rest;
    existing.resize(cut == 2 ? 3 : cut);  // a drive's root keeps its backslash
  }
}

}  // namespace

bool Win32FileSystem::LeadsOutOf(const std::string& path, const std::string& folder) {
  std::string inner, outer;
  if (path.empty() || folder.empty() || !Followed(path, &inner) || !Followed(folder, &outer))
    return false;
  return inner != outer && inner.compare(0, outer.size() + 1, outer + "\\") != 0;
}

namespace {

// One name of a folder, nothing else: a path would lead elsewhere, and
// "name:stream" would make a stream of another file.
bool IsOneName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

// The system checks each path itself as cheaply as a handle would spare, so
// a folder is its path and its files and folders are made by path.
class Win32Folder : public Folder {
 public:
  Win32Folder(Win32FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
  const std::string& Path() const override { return path_; }
  std::unique_ptr<File> CreateFile(const std::string& name) override {
    const std::string path = path_ + "\\" + name;
    if (!IsOneName(name)) Raise("Cannot create file", path, ERROR_INVALID_NAME);
    return files_.CreateFile(path);
  }
  std::unique_ptr<Folder> CreateFolder(const std::string& name) override {
    const std::string path = path_ + "\\" + name;
    if (!IsOneName(name) || !files_.CreateFolder(path)) return nullptr;
    return std::make_unique<Win32Folder>(files_, path);
  }
  std::unique_ptr<File> OpenFile(const std::string& name, ShareMode share) override {
    const std::string path = path_ + "\\" + name;
    if (!IsOneName(name)) Raise("Cannot open file", path, ERROR_INVALID_NAME);
    return files_.OpenFile(path, share);
  }

 private:
  Win32FileSystem& files_;
  std::string path_;
};

}  // namespace

std::unique_ptr<Folder> Win32FileSystem::OpenFolder(const std::string& path,
                                                   const std::string& root) {
  if (!FolderExists(path) || LeadsOutOf(path, root)) return nullptr;
  return std::make_unique<Win32Folder>(*this, path);
}

// The whole machine is the system here: an administrator's setup may install
// on any drive.
namespace {

// Wine's ntdll exports its version; Windows' has no such function.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Whether `place` is `folder` or below it, both as Followed gives them.
bool Within(const std::string& place, const std::string& folder) {
  return place == folder || place.compare(0, folder.size() + 1, folder + "\\") == 0;
}

}  // namespace

// On Windows the whole machine is the system. Under Wine it is the prefix:
// the Windows folder's drive, and the host folders that the links in each
// profile folder lead to (Wine links the user's Desktop, Documents and the
// like into the host's home). Through another drive (Z: is the host's root)
// or a link planted below that drive, a setup would write into the host's
// own files, and a network path leads to another machine's; the Linux
// program refuses both just the same.
bool Win32FileSystem::LeavesSystem(const std::string& path) {
  if (!UnderWine()) return false;
  // A share of another machine (\\server\share, as the system reads the
  // path) is no place in the prefix.
  const std::string full = AskSystem([&](char* buffer, DWORD size) {
    return GetFullPathNameA(path.c_str(), size, buffer, nullptr);
  });
  if (full.compare(0, 2, "\\\\") == 0) return true;
  const std::string drive = WindowsFolder().substr(0, 3);
  std::string place, system;
  if (!Followed(path, &place) || !Followed(drive, &system)) return false;
  if (Within(place, system)) return false;
  WIN32_FIND_DATAA user, entry;
  HANDLE users = FindFirstFileA((drive + "users\\*").c_str(), &user);
  if (users == INVALID_HANDLE_VALUE) return true;
  bool inside = false;
  do {
    const std::string profile = drive + "users\\" + user.cFileName;
    if ((user.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || user.cFileName[0] == '.')
      continue;
    HANDLE entries = FindFirstFileA((profile + "\\*").c_str(), &entry);
    if (entries == INVALID_HANDLE_VALUE) continue;
    do {
      std::string target;
      // A profile folder that ends up off the system drive is such a link.
      inside = entry.cFileName[0] != '.' && Followed(profile + "\\" + entry.cFileName, &target) &&
               !Within(target, system) && Within(place, target);
    } while (!inside && FindNextFileA(entries, &entry));
    FindClose(entries);
  } while (!inside && FindNextFileA(users, &user));
  FindClose(users);
  return !inside;
}

Status Win32FileSystem::SetCurrentFolder(const std::string& path) {
  if (SetCurrentDirectoryA(path.c_str())) return Status();
  return Status::Failed(SystemMessage(GetLastError()));
}

std::string Win32FileSystem::CurrentFolder() {
  return AskSystem([](char* buffer, DWORD size) { return GetCurrentDirectoryA(size, buffer); });
}

std::unique_ptr<FindHandle> Win32FileSystem::FindFirst(const std::string& pattern,
                                                       uint32_t attr_mask, FindData* first) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  auto handle = std::make_unique<Win32FindHandle>(h, attr_mask);
  if (Excluded(found.dwFileAttributes, attr_mask)) {
    if (!handle->Next(first)) return nullptr;
  } else {
    Fill(found, first);
  }
  return handle;
}

std::string Win32FileSystem::TempPath() {
  return AskSystem([](char* buffer, DWORD size) { return GetTempPathA(size, buffer); });
}

std::string Win32FileSystem::WindowsFolder() {
  return AskSystem([](char* buffer, DWORD size) { return GetWindowsDirectoryA(buffer, size); });
}

std::string Win32FileSystem::SystemFolder() {
  return AskSystem([](char* buffer, DWORD size) { return GetSystemDirectoryA(buffer, size); });
}

}  // namespace win32
}  // namespace platform
