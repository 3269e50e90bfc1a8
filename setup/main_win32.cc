// The Windows process entry: the real Windows services and the Win32 front
// end, handed to the main routine. The program reads no command line.
#include "frontend/win32/win32_front_end.h"
#include "platform/win32/win32_platform.h"
#include "setup/setup_main.h"

int main() {
  // OLE and COM are set up here, on the UI thread, before anything runs.
  platform::win32::Win32Platform win32;
  frontend::win32::Win32FrontEnd front_end;
  return setup::SetupMain(win32.platform(), front_end);
}
