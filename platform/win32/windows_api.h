#ifndef PLATFORM_WIN32_WINDOWS_API_H_
#define PLATFORM_WIN32_WINDOWS_API_H_

// <windows.h> for our sources. Its function-name macros (CreateFile,
// DeleteFile, ReplaceFile, MessageBox) would rename our own interfaces' methods in the
// files that include it and not elsewhere, so they are undone here; we call
// the ANSI functions by their full names.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef CreateFile
#undef DeleteFile
#undef ReplaceFile
#undef MessageBox

#include <string>

namespace platform {
namespace win32 {

// The system's text for a Win32 error code or an HRESULT (FormatMessageA),
// without its line break; "Error <n>." when the system has none.
std::string SystemMessage(DWORD error);

}  // namespace win32
}  // namespace platform

#endif  // PLATFORM_WIN32_WINDOWS_API_H_
