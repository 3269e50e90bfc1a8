#ifndef ARCHIVE_CRC32_H_
#define ARCHIVE_CRC32_H_

#include <cstddef>
#include <cstdint>

namespace archive {

// The standard CRC-32 (reflected polynomial 0xEDB88320) of `n` bytes,
// continuing from `crc` (0 to start). libdeflate's where the build has it,
// which folds with carry-less multiplication and runs several times faster
// than zlib's; zlib's otherwise (the Windows build).
uint32_t Crc32(uint32_t crc, const void* data, size_t n);

}  // namespace archive

#endif  // ARCHIVE_CRC32_H_
