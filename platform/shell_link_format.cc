/*
 * Converts between a shell link's fields and the bytes of a .lnk file. Encoding sets a flag for
 * each optional part, writes the fixed header, then the parts in the format's order and a terminal
 * block. Parsing walks the same order with one running offset, using the flags to know which parts
 * are there. It accepts more than the encoder writes: ID lists, other strings and extra blocks are
 * stepped over. Malformed input raises an Exception.
 */
#include "platform/shell_link_format.h"

#include "platform/codepage.h"
#include "platform/exception.h"

namespace platform {
namespace {

// 00021401-0000-0000-C000-000000000046 as stored.
const unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

enum : uint32_t {
  // Also the offset at which the first optional part begins.
  kHeaderSize = 0x4C,
  kHasIdList = 0x01,
  kHasLinkInfo = 0x02,
  kHasName = 0x04,
  kHasRelativePath = 0x08,
  kHasWorkingDir = 0x10,
  kHasArguments = 0x20,
  kHasIconLocation = 0x40,
  kIsUnicode = 0x80,
  kVolumeIdAndLocalBasePath = 0x01,
  kDriveFixed = 3,
  kLinkInfoHeader = 0x1C,
  kLinkInfoHeaderUnicode = 0x24,
};
// Any serial number will do; readers show it and ignore it.
constexpr uint32_t kDriveSerial = 0x1B5E0C0D;

// Low byte first, bits above the lower 16 dropped: 0x1234 is stored as 34 12. Put32 relies on
// both.
void Put16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v));
  out->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string* out, uint32_t v) {
  Put16(out, v);
  Put16(out, v >> 16);
}
void PutUtf16(std::string* out, const std::u16string& text) {
  for (char16_t c : text) Put16(out, c);
}

// Bytes from 0x80 up depend on the reader's code page, so a path that has any also gets a UTF-16
// copy in LinkInfo.
bool IsAscii(const std::string& text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// Builds the block from its end backwards, because the header holds offsets into what follows, all
// counted from the block's start. For the four-byte path "C:\A" the header takes 28 bytes and the
// volume part 17, so the path starts at 45, the empty suffix at 50, and the whole block is 51
// bytes.
std::string LinkInfo(const std::string& path) {
  const bool unicode = !IsAscii(path);
  const uint32_t header = unicode ? kLinkInfoHeaderUnicode : kLinkInfoHeader;
  std::string volume;
  Put32(&volume, 0x11);  // VolumeIDSize: the fields and an empty label
  Put32(&volume, kDriveFixed);
  Put32(&volume, kDriveSerial);
  Put32(&volume, 0x10);  // VolumeLabelOffset: right after these fields
  volume.push_back('\0');

  const uint32_t base = header + static_cast<uint32_t>(volume.size());
  const uint32_t suffix = base + static_cast<uint32_t>(path.size()) + 1;
  const uint32_t base_unicode = suffix + 1;
  // Counts one UTF-16 unit for each path byte, plus the terminating zero. For a four-byte path
  // that puts the suffix 10 bytes after `base_unicode`.
  const uint32_t suffix_unicode = base_unicode + 2 * static_cast<uint32_t>(path.size() + 1);
  // The first zero ends the path; the second is the whole of the empty suffix.
  std::string strings = path + '\0' + '\0';
  if (unicode) {
    PutUtf16(&strings, AnsiToUtf16(path));
    Put16(&strings, 0);
    Put16(&strings, 0);  // the empty suffix
  }

  std::string info;
  Put32(&info, header + static_cast<uint32_t>(volume.size() + strings.size()));
  Put32(&info, header);
  Put32(&info, kVolumeIdAndLocalBasePath);
  Put32(&info, header);  // VolumeIDOffset
  Put32(&info, base);
  Put32(&info, 0);  // no network part
  Put32(&info, suffix);
  if (unicode) {
    Put32(&info, base_unicode);
    Put32(&info, suffix_unicode);
  }
  return info + volume + strings;
}

// The count is in UTF-16 units, not bytes, and no terminating zero follows the text.
void PutCounted(std::string* out, const std::string& text) {
  const std::u16string units = AnsiToUtf16(text);
  Put16(out, static_cast<uint32_t>(units.size()));
  PutUtf16(out, units);
}

// Bounds-checked reads over the link's bytes.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}

  void Need(size_t at, size_t n) const {
    // Compared by subtraction because `at + n` could wrap around for a huge `n`; the first test
    // keeps the subtraction from going below zero.
    if (at > bytes_.size() || n > bytes_.size() - at) throw Exception("The shell link is cut short.");
  }
  uint32_t U16(size_t at) const {
    Need(at, 2);
    return Byte(at) | Byte(at + 1) << 8;
  }
  uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
  // A zero-terminated ANSI string starting at `at`, ending before `limit`.
  std::string Ansi(size_t at, size_t limit) const {
    // Indexes without Need, so the caller must have checked that `limit` lies within the bytes.
    for (size_t i = at; i < limit; ++i) {
      if (bytes_[i] == '\0') return bytes_.substr(at, i - at);
    }
    throw Exception("The shell link has an unterminated string.");
  }
  std::u16string Unicode(size_t at, size_t limit) const {
    std::u16string text;
    // Stops while a whole unit still fits below `limit`, so an odd byte at the end is not read.
    for (size_t i = at; i + 1 < limit; i += 2) {
      char16_t c = static_cast<char16_t>(U16(i));
      if (c == 0) return text;
      text.push_back(c);
    }
    throw Exception("The shell link has an unterminated string.");
  }
  std::string Raw(size_t at, size_t n) const {
    Need(at, n);
    return bytes_.substr(at, n);
  }

 private:
  uint32_t Byte(size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
  // Held by reference: the string must outlive the reader.
  const std::string& bytes_;
};

}  // namespace

std::string EncodeShellLink(const ShellLinkData& link) {
  uint32_t flags = kIsUnicode;
  if (!link.path.empty()) flags |= kHasLinkInfo;
  if (!link.description.empty()) flags |= kHasName;
  if (!link.working_directory.empty()) flags |= kHasWorkingDir;

  std::string out;
  Put32(&out, kHeaderSize);
  out.append(reinterpret_cast<const char*>(kLinkClsid), sizeof kLinkClsid);
  Put32(&out, flags);
  Put32(&out, 0);                           // file attributes: not looked up
  out.append(3 * 8 + 4 + 4, '\0');          // three times, file size, icon index
  // Lands at 4 + 16 + 4 + 4 + 32 = 60, the 0x3C at which ParseShellLink reads it.
  Put32(&out, link.show_command);
  out.append(2 + 2 + 4 + 4, '\0');          // hot key and the reserved fields

  // The order is fixed: the parts carry no tag of their own, so a reader tells them apart by flag
  // and position alone.
  if (flags & kHasLinkInfo) out += LinkInfo(link.path);
  if (flags & kHasName) PutCounted(&out, link.description);
  if (flags & kHasWorkingDir) PutCounted(&out, link.working_directory);
  Put32(&out, 0);  // terminal block
  return out;
}

ParsedShellLink ParseShellLink(const std::string& bytes) {
  Reader r(bytes);
  ParsedShellLink link;
  if (r.U32(0) != kHeaderSize) throw Exception("The shell link has a wrong header size.");
  if (r.Raw(4, 16) != std::string(reinterpret_cast<const char*>(kLinkClsid), 16))
    throw Exception("The shell link has a wrong class identifier.");
  link.flags = r.U32(0x14);
  link.data.show_command = r.U32(0x3C);
  size_t at = kHeaderSize;
  // The list's own two-byte length is not part of its count. The reads that follow check the new
  // offset.
  if (link.flags & kHasIdList) at += 2 + r.U16(at);

  if (link.flags & kHasLinkInfo) {
    const size_t size = r.U32(at), header = r.U32(at + 4);
    r.Need(at, size);
    // The smallest header reaches past the suffix offset at 0x18, so the offsets read below are
    // inside the block.
    if (header < kLinkInfoHeader || header > size) throw Exception("The shell link has a wrong link info header.");
    const size_t end = at + size;
    if (r.U32(at + 8) & kVolumeIdAndLocalBasePath) {
      const size_t base = r.U32(at + 0x10), suffix = r.U32(at + 0x18);
      // Each offset must fall inside the block, or the scan for a terminating zero could start
      // beyond `end`.
      if (base >= size || suffix >= size) throw Exception("The shell link's link info points outside itself.");
      link.data.path = r.Ansi(at + base, end) + r.Ansi(at + suffix, end);
      // Only the longer header has the two extra offsets; in a shorter one those bytes already
      // belong to the data.
      if (header >= kLinkInfoHeaderUnicode) {
        const size_t base_unicode = r.U32(at + 0x1C), suffix_unicode = r.U32(at + 0x20);
        if (base_unicode >= size || suffix_unicode >= size)
          throw Exception("The shell link's link info points outside itself.");
        link.unicode_path = r.Unicode(at + base_unicode, end) + r.Unicode(at + suffix_unicode, end);
        link.has_unicode_path = true;
      }
    }
    at = end;
  }

  // The strings come in a fixed order; we keep the two the program sets.
  const uint32_t kinds[] = {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments, kHasIconLocation};
  for (uint32_t kind : kinds) {
    // An absent string takes no bytes, not even a count. A present one that is not kept is still
    // read, so that `at` reaches the next.
    if (!(link.flags & kind)) continue;
    const size_t count = r.U16(at);
    at += 2;
    std::string text;
    if (link.flags & kIsUnicode) {
      // Checks the whole string before the loop collects its units.
      r.Need(at, 2 * count);
      std::u16string units;
      for (size_t i = 0; i < count; ++i) units.push_back(static_cast<char16_t>(r.U16(at + 2 * i)));
      text = Utf16ToAnsi(units);
      at += 2 * count;
    } else {
      text = r.Raw(at, count);
      at += count;
    }
    if (kind == kHasName) link.data.description = text;
    if (kind == kHasWorkingDir) link.data.working_directory = text;
  }

  // Extra data blocks up to the terminal block (a size below 4).
  for (;;) {
    const uint32_t block = r.U32(at);
    // A block's size includes its own four bytes, so a smaller one cannot be a block, and each
    // pass moves `at` forward. Without a terminal block the next read runs past the end and
    // raises.
    if (block < 4) break;
    r.Need(at, block);
    at += block;
  }
  return link;
}

}  // namespace platform
