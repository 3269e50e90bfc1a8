#include "platform/win32/win32_process.h"

#include <cstdio>
#include <iostream>

#include "platform/exception.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace win32 {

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
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "Local\\_TavraSetup.dir");
  if (mutex == nullptr) return false;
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

}  // namespace win32
}  // namespace platform
