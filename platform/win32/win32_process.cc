#include "platform/win32/win32_process.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/exception.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace win32 {

const char kRemoveWhenEnded[] = "--remove-when-ended";

namespace {

// An argument between quotes as the C runtime reads it back: backslashes
// before the closing quote are doubled (a folder's trailing one would
// otherwise quote it).
std::string Quoted(const std::string& argument) {
  size_t end = argument.size();
  while (end > 0 && argument[end - 1] == '\\') --end;
  return "\"" + argument + argument.substr(end) + "\"";
}

}  // namespace

void Win32Process::Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

void Win32Process::Exit(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  ExitProcess(static_cast<UINT>(code));
}

bool Win32Process::ClaimSetupRun() {
  // A run claims again once it has made what it claims; the mutex would
  // then answer that it exists already, made by this very process.
  if (claimed_) return true;
  // The handle is never closed: the claim lasts as long as the process.
  const char kName[] = "Local\\_TavraSetup.dir";
  HANDLE mutex = CreateMutexA(nullptr, FALSE, kName);
  if (mutex == nullptr) {
    // The name is taken by a mutex this user may not open (another user's
    // run) or by an object of another kind: held. Any other refusal is the
    // system's, and says nothing of another run.
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_HANDLE) return false;
    throw Exception("Cannot create the mutex \"" + std::string(kName) + "\". " +
                    SystemMessage(error));
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  claimed_ = true;
  return true;
}

ProgramCopy Win32Process::CopyProgram(const std::string& folder) {
  char self[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string name(self, n < MAX_PATH ? n : 0);
  name = name.substr(name.find_last_of("\\/:") + 1);
  std::string copy = folder;
  if (!copy.empty() && copy.back() != '\\') copy += '\\';
  copy += name.empty() ? "setup.exe" : name;
  // CopyFile writes the new file in place: a copy made beside it first and
  // moved over it keeps the old one whole until the new one is.
  const std::string temp = copy + ".new";
  if (n == 0 || n >= MAX_PATH || !CopyFileA(self, temp.c_str(), FALSE) ||
      !MoveFileExA(temp.c_str(), copy.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileA(temp.c_str());
    throw Exception("Cannot create file \"" + copy + "\". " + SystemMessage(error));
  }
  return {copy, "\"" + copy + "\""};
}

Status Win32Process::RemoveWhenEnded(const std::string& file,
                                     const std::vector<std::string>& folders) {
  char self[MAX_PATH], temp_folder[MAX_PATH], temp[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  const DWORD folder_length = GetTempPathA(MAX_PATH, temp_folder);
  if (n == 0 || n >= MAX_PATH || folder_length == 0 || folder_length >= MAX_PATH ||
      GetTempFileNameA(temp_folder, "set", 0, temp) == 0) {
    return Status::Failed(SystemMessage(GetLastError()));
  }
  if (!CopyFileA(self, temp, FALSE)) {
    const DWORD error = GetLastError();
    DeleteFileA(temp);
    return Status::Failed(SystemMessage(error));
  }
  // Both handles go to the temporary copy. Windows starts a program from a
  // file opened this way (DELETE access only, every sharing allowed) and
  // deletes the file when its last handle closes: the copy's, as it ends.
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE gone = CreateFileA(temp, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            &inherited, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (gone == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    DeleteFileA(temp);
    return Status::Failed(SystemMessage(error));
  }
  HANDLE self_process = nullptr;
  std::string command;
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self_process,
                      SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
    command = Quoted(temp) + " " + kRemoveWhenEnded + " " +
              std::to_string(reinterpret_cast<uintptr_t>(self_process)) + " " + Quoted(file);
    for (const std::string& folder : folders) command += " " + Quoted(folder);
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  // Started in the temporary folder: a working folder among the paths would
  // keep it from being removed.
  const bool ok = self_process != nullptr &&
                  CreateProcessA(temp, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                 temp_folder, &startup, &started);
  const DWORD error = GetLastError();
  if (self_process) CloseHandle(self_process);
  CloseHandle(gone);
  if (!ok) return Status::Failed(SystemMessage(error));
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return Status();
}

int RemoveForEndedProcess(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) return 2;
  const HANDLE ended = reinterpret_cast<HANDLE>(
      static_cast<uintptr_t>(std::strtoull(arguments[0].c_str(), nullptr, 10)));
  const DWORD id = GetProcessId(ended);
  if (id == 0 || id == GetCurrentProcessId() ||
      WaitForSingleObject(ended, INFINITE) != WAIT_OBJECT_0) {
    return 2;
  }
  if (!DeleteFileA(arguments[1].c_str())) return 1;
  for (size_t i = 2; i < arguments.size(); ++i) RemoveDirectoryA(arguments[i].c_str());
  return 0;
}

}  // namespace win32
}  // namespace platform
