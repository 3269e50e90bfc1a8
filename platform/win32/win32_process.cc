#include "platform/win32/win32_process.h"

#include <cstdio>
#include <iostream>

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
  // The handle is never closed: the claim lasts as long as the process.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "Local\\_TavraSetup.dir");
  if (mutex == nullptr) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  return true;
}

}  // namespace win32
}  // namespace platform
