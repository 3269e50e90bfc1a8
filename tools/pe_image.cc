/*
 * Checks a Windows program held in memory and lets its last section be dropped or a new one be
 * entered, with the header fields kept in step. The constructor copies the file and does most of
 * the checking; the other methods use the offsets and the section list it stored. AddSection
 * changes only the headers and returns where the new section belongs; its bytes are not put into
 * the copy. PeChecksum stands apart: it sums data fed to it in pieces.
 */
#include "tools/pe_image.h"

#include <algorithm>
#include <cstring>

#include "platform/exception.h"

namespace tools {
namespace {

using platform::Exception;

constexpr uint16_t kMachineI386 = 0x14C, kMachineAmd64 = 0x8664;
constexpr uint16_t kMagicPe32 = 0x10B, kMagicPe32Plus = 0x20B;
constexpr uint16_t kExecutableImage = 0x0002, kDll = 0x2000;
constexpr size_t kSectionHeaderSize = 40;

// Rounds up to a multiple of `alignment`, which must not be 0: 0x1234 with 0x200 gives 0x1433 /
// 0x200 = 10, so 0x1400. The 64-bit sum cannot wrap for 32-bit sizes.
uint32_t Align(uint64_t value, uint32_t alignment) {
  return static_cast<uint32_t>((value + alignment - 1) / alignment * alignment);
}

// v & (v - 1) clears the lowest set bit, so 0x200 leaves 0 but 0x300 leaves 0x200. Zero is refused
// separately, because Align divides by the value.
bool PowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

}  // namespace

// Builds the little-endian value byte by byte, so neither alignment nor the host's byte order
// matters. There is no bounds check: four bytes must exist at `offset`.
uint32_t PeImage::Field32(size_t offset) const {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(file_.data()) + offset;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PeImage::SetField32(size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) file_[offset + i] = static_cast<char>(value >> (8 * i));
}

PeImage::PeImage(const std::string& file, const std::string& path) : file_(file), path_(path) {
  auto field16 = [&](size_t offset) { return static_cast<uint16_t>(Field32(offset) & 0xFFFF); };
  auto not_windows = [&]() { return Exception(path + ": not a Windows program"); };
  auto damaged = [&](const std::string& what) {
    return Exception(path + ": the program's headers are damaged (" + what + ")");
  };
  if (file_.size() < 0x40 || file_.compare(0, 2, "MZ") != 0) throw not_windows();
  const uint32_t pe = Field32(0x3C);
  // The first test keeps the subtraction from wrapping. 24 is the 4-byte signature plus the
  // 20-byte COFF header.
  if (pe > file_.size() || file_.size() - pe < 24 || file_.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
    throw not_windows();
  coff_ = pe + 4;
  optional_ = coff_ + 20;
  const uint16_t machine = field16(coff_), sections = field16(coff_ + 2);
  const uint16_t optional_size = field16(coff_ + 16), characteristics = field16(coff_ + 18);
  if (file_.size() - optional_ < 2) throw not_windows();
  const uint16_t magic = field16(optional_);
  if (!(machine == kMachineI386 && magic == kMagicPe32) &&
      !(machine == kMachineAmd64 && magic == kMagicPe32Plus))
    throw Exception(path + ": not a 32-bit or 64-bit x86 Windows program");
  pe32_plus_ = magic == kMagicPe32Plus;
  if (!(characteristics & kExecutableImage) || (characteristics & kDll))
    throw Exception(path + ": not a Windows program but a library or an object file");

  // The data directories start later in PE32+, where some fields before them are 64 bits wide;
  // their count is the 4 bytes just ahead of them.
  const size_t directories = optional_ + (pe32_plus_ ? 112 : 96);
  if (optional_size < directories - optional_ || file_.size() < optional_ + optional_size)
    throw damaged("the optional header is cut short");
  // The count in the file is limited to the entries that fit: with 240 bytes of PE32+ optional
  // header, (240 - 112) / 8 = 16.
  directory_count_ = std::min<uint32_t>(Field32(directories - 4),
                                        static_cast<uint32_t>((optional_size - (directories - optional_)) / 8));
  section_alignment_ = Field32(optional_ + 32);
  file_alignment_ = Field32(optional_ + 36);
  size_of_headers_ = Field32(optional_ + 60);
  if (!PowerOfTwo(section_alignment_) || !PowerOfTwo(file_alignment_) ||
      file_alignment_ > section_alignment_)
    throw damaged("alignment");
  section_table_ = optional_ + optional_size;
  if (size_of_headers_ > file_.size() || section_table_ + kSectionHeaderSize * sections > size_of_headers_)
    throw damaged("the section table does not fit the headers");
  if (Field32(coff_ + 8) != 0)
    throw Exception(path + ": the program carries a symbol table; give a stripped program (linked with -s)");
  if (Directory(kPeSecurityDirectory).size != 0)
    throw Exception(path + ": the program is signed; a signature would not cover the payload, give it unsigned");

  // Lowest address and file offset the next section may use; both only grow, so sections must come
  // in ascending order without overlap.
  uint64_t next_virtual = size_of_headers_;
  uint64_t end = size_of_headers_;
  for (size_t i = 0; i < sections; ++i) {
    const size_t h = SectionHeader(i);
    PeSection s;
    s.name.assign(file_.data() + h, strnlen(file_.data() + h, 8));
    s.virtual_size = Field32(h + 8);
    s.virtual_address = Field32(h + 12);
    s.raw_size = Field32(h + 16);
    s.raw_offset = Field32(h + 20);
    s.characteristics = Field32(h + 36);
    if (s.virtual_address < next_virtual || s.virtual_address % section_alignment_ != 0)
      throw damaged("section " + s.name + " overlaps the one before or is not aligned");
    next_virtual = uint64_t(s.virtual_address) + Align(std::max(s.virtual_size, s.raw_size), section_alignment_);
    if (s.raw_size != 0) {
      if (s.raw_offset < end || s.raw_offset % file_alignment_ != 0 ||
          uint64_t(s.raw_offset) + s.raw_size > file_.size())
        throw damaged("the bytes of section " + s.name + " overlap others or lie outside the file");
      end = uint64_t(s.raw_offset) + s.raw_size;
    }
    sections_.push_back(s);
  }
  if (sections_.empty()) throw damaged("no sections");
  const PeSection& last = sections_.back();
  if (Field32(optional_ + 56) < uint64_t(last.virtual_address) + Align(last.virtual_size, section_alignment_))
    throw damaged("the image size");
  // AddSection places new bytes where the last section ends, and RemoveLastSection cuts the file
  // from that section's start, so nothing may follow it.
  if (end != file_.size())
    throw Exception(path + ": the program carries data after its last section (appended or debug "
                    "data); give it as the linker made it, stripped");
  end_of_sections_ = static_cast<uint32_t>(end);
}

uint16_t PeImage::subsystem() const { return static_cast<uint16_t>(Field32(optional_ + 68) & 0xFFFF); }

PeDirectory PeImage::Directory(int index) const {
  PeDirectory d;
  if (static_cast<uint32_t>(index) >= directory_count_) return d;
  const size_t at = optional_ + (pe32_plus_ ? 112 : 96) + 8 * index;
  d.rva = Field32(at);
  d.size = Field32(at + 4);
  return d;
}

void PeImage::SetDirectory(int index, PeDirectory directory) {
  if (static_cast<uint32_t>(index) >= directory_count_)
    throw Exception(path_ + ": the program's headers have no room for the data directory entry");
  const size_t at = optional_ + (pe32_plus_ ? 112 : 96) + 8 * index;
  SetField32(at, directory.rva);
  SetField32(at + 4, directory.size);
}

// Returns fewer than `n` bytes when the section's file data ends first, and none for an address
// without file data. With 0x200 bytes at address 0x1000 and offset 0x400, reading 0x40 at 0x11F0
// gives the 0x10 bytes from 0x5F0.
std::string PeImage::Read(uint32_t rva, size_t n) const {
  for (const PeSection& s : sections_) {
    if (rva < s.virtual_address || rva - s.virtual_address >= s.raw_size) continue;
    const uint32_t at = rva - s.virtual_address;
    return file_.substr(s.raw_offset + at, std::min<size_t>(n, s.raw_size - at));
  }
  return std::string();
}

void PeImage::WriteSectionHeader(size_t index, const PeSection& s) {
  const size_t h = SectionHeader(index);
  std::memset(&file_[h], 0, kSectionHeaderSize);
  std::memcpy(&file_[h], s.name.data(), std::min<size_t>(s.name.size(), 8));
  SetField32(h + 8, s.virtual_size);
  SetField32(h + 12, s.virtual_address);
  SetField32(h + 16, s.raw_size);
  SetField32(h + 20, s.raw_offset);
  SetField32(h + 36, s.characteristics);
}

uint32_t PeImage::NextVirtualAddress() const {
  const PeSection& last = sections_.back();
  return std::max(Align(Field32(optional_ + 56), section_alignment_),
                  last.virtual_address +
                      Align(std::max(last.virtual_size, last.raw_size), section_alignment_));
}

// Needs at least two sections, since the one before the last gives the new image size.
void PeImage::RemoveLastSection() {
  const PeSection last = sections_.back();
  sections_.pop_back();
  // After pop_back the size is the index of the removed header. AddSection accepts only a zeroed
  // slot, so the header must be cleared.
  std::memset(&file_[SectionHeader(sections_.size())], 0, kSectionHeaderSize);
  file_[coff_ + 2] = static_cast<char>(sections_.size() & 0xFF);
  file_[coff_ + 3] = static_cast<char>(sections_.size() >> 8);
  if (last.raw_size != 0) {
    file_.resize(last.raw_offset);
    SetField32(optional_ + 8, Field32(optional_ + 8) - last.raw_size);  // initialised data
  }
  end_of_sections_ = static_cast<uint32_t>(file_.size());
  const PeSection& now = sections_.back();
  SetField32(optional_ + 56, now.virtual_address + Align(std::max(now.virtual_size, now.raw_size),
                                                         section_alignment_));
}

PeSection PeImage::AddSection(const std::string& name, uint32_t virtual_size, uint32_t characteristics) {
  const size_t header = SectionHeader(sections_.size());
  // The slot must lie inside the headers and hold only zeros, as other data may follow the section
  // table. find_first_not_of gives npos, the largest value, when zeros run to the end.
  if (header + kSectionHeaderSize > size_of_headers_ ||
      file_.find_first_not_of('\0', header) < header + kSectionHeaderSize)
    throw Exception(path_ + ": the program's headers have no room for one more section");
  PeSection s;
  s.name = name;
  s.virtual_size = virtual_size;
  s.virtual_address = NextVirtualAddress();
  s.raw_size = Align(virtual_size, file_alignment_);
  s.raw_offset = end_of_sections_;
  s.characteristics = characteristics;
  if (uint64_t(s.virtual_address) + s.raw_size > 0x7FFFFFFF || uint64_t(s.raw_offset) + s.raw_size > 0xFFFFFFFF)
    throw Exception(path_ + ": the payload is too large for a Windows program");
  WriteSectionHeader(sections_.size(), s);
  sections_.push_back(s);
  file_[coff_ + 2] = static_cast<char>(sections_.size() & 0xFF);
  file_[coff_ + 3] = static_cast<char>(sections_.size() >> 8);
  SetField32(optional_ + 8, Field32(optional_ + 8) + s.raw_size);  // initialised data
  SetField32(optional_ + 56, s.virtual_address + Align(virtual_size, section_alignment_));
  return s;
}

uint32_t PeImage::checksum() const { return Field32(checksum_offset()); }

// Sums 16-bit little-endian words; a byte left over waits in odd_ (-1 for none), so the way the
// data is split does not change the result. Adding 01 and then 02 03 gives 0x0201 with 03 left;
// Finish makes it 0x0204 + length 3 = 0x0207.
void PeChecksum::Add(const void* data, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  length_ += n;
  size_t i = 0;
  if (odd_ >= 0 && n > 0) {
    sum_ += uint32_t(odd_) | uint32_t(p[0]) << 8;
    odd_ = -1;
    i = 1;
  }
  for (; i + 1 < n; i += 2) sum_ += uint32_t(p[i]) | uint32_t(p[i + 1]) << 8;
  if (i < n) odd_ = p[i];
}

uint32_t PeChecksum::Finish() const {
  // A last unpaired byte counts as a word with a zero high byte. The carries are then folded back:
  // 0x12345 becomes 0x2345 + 1 = 0x2346.
  uint64_t sum = sum_ + (odd_ >= 0 ? uint32_t(odd_) : 0);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + length_);
}

}  // namespace tools
