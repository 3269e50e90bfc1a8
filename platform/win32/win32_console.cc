#include "platform/win32/win32_console.h"

#include <atomic>
#include <cstdio>

#include "platform/win32/windows_api.h"

namespace platform::win32 {

namespace {

std::atomic<bool> g_raised{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      g_raised = true;
      return TRUE;
    default:
      return FALSE;
  }
}

bool Usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

}  // namespace

bool ConnectStandardStreams() {
  // Redirected output (a pipe or a file, or Wine's terminal) is already
  // there; the C streams of a window program may still need binding to it.
  if (Usable(GetStdHandle(STD_OUTPUT_HANDLE))) return true;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
  return true;
}

Win32StopSignal::Win32StopSignal() {
  g_raised = false;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

Win32StopSignal::~Win32StopSignal() { SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

bool Win32StopSignal::Raised() { return g_raised; }

}  // namespace platform::win32
