/*
 * Formats system error codes as trimmed text, with the number as fallback.
 */
#include "platform/win32/windows_api.h"

namespace platform {
namespace win32 {

std::string SystemMessage(DWORD error) {
  char text[1024];
  // Inserts are ignored because no arguments are passed to fill placeholders such as %1.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           error, 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ')) --n;
  if (n == 0) return "Error " + std::to_string(error) + ".";
  return std::string(text, n);
}

}  // namespace win32
}  // namespace platform
