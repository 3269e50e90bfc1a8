/*
 * Continues a checksum over a buffer, in one libdeflate call or a loop of zlib calls, as the build
 * selects.
 */
#include "archive/crc32.h"

#ifdef SETUP_WITH_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>

#include <algorithm>
#endif

namespace archive {

uint32_t Crc32(uint32_t crc, const void* data, size_t n) {
#ifdef SETUP_WITH_LIBDEFLATE
  return libdeflate_crc32(crc, data, n);
#else
  // zlib counts in 32 bits.
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  uLong sum = crc;
  while (n > 0) {
    // 2.5 GiB goes as pieces of 1, 1 and 0.5 GiB, each continuing the last sum.
    const size_t piece = std::min<size_t>(n, 1u << 30);
    sum = crc32(sum, bytes, static_cast<uInt>(piece));
    bytes += piece;
    n -= piece;
  }
  return static_cast<uint32_t>(sum);
#endif
}

}  // namespace archive
