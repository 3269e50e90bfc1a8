#ifndef TOOLS_PE_IMAGE_H_
#define TOOLS_PE_IMAGE_H_

// The headers of a Windows program file (PE32 or PE32+) as far as attaching a
// section to it needs them: read and checked from the file's bytes, changed
// in place, and the file checksum the headers may carry.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct PeSection {
  std::string name;  // up to 8 bytes
  uint32_t virtual_size = 0, virtual_address = 0, raw_size = 0, raw_offset = 0;
  uint32_t characteristics = 0;
};

struct PeDirectory {
  uint32_t rva = 0, size = 0;
};

// Indexes of the data directory.
constexpr int kPeImportDirectory = 1;
constexpr int kPeResourceDirectory = 2;
constexpr int kPeSecurityDirectory = 4;

class PeImage {
 public:
  // Reads the headers of the program file `path`, whose bytes are `file`.
  // Raises platform::Exception naming `path` when they are not those of an
  // x86 Windows executable (i386 PE32 or x86-64 PE32+, not a DLL) with
  // sections that lie within the file without overlapping, or when the file
  // holds bytes past its last section (a symbol table, a signature, anything
  // appended): a new section could not follow it.
  PeImage(const std::string& file, const std::string& path);

  bool pe32_plus() const { return pe32_plus_; }
  uint16_t subsystem() const;
  const std::vector<PeSection>& sections() const { return sections_; }
  PeDirectory Directory(int index) const;
  uint32_t file_alignment() const { return file_alignment_; }
  // The file offset where the last section's bytes end (the file's size).
  uint32_t end_of_sections() const { return end_of_sections_; }
  // The bytes at `rva` within one section, at most `n` of them (fewer when
  // the section ends before); empty when no section holds `rva`.
  std::string Read(uint32_t rva, size_t n) const;

  // Where a section added now would start in memory.
  uint32_t NextVirtualAddress() const;
  // Drops the last section, its header and its bytes.
  void RemoveLastSection();
  // Adds a section after the last one, in the file and in memory, of
  // `virtual_size` bytes that the caller writes after the file's bytes
  // (padded to the file alignment). Raises platform::Exception when the
  // headers have no room for one more section header.
  PeSection AddSection(const std::string& name, uint32_t virtual_size, uint32_t characteristics);
  void SetDirectory(int index, PeDirectory directory);

  // The file as it stands: the headers and every section's bytes.
  const std::string& bytes() const { return file_; }
  uint32_t checksum() const;
  void SetChecksum(uint32_t value) { SetField32(checksum_offset(), value); }
  size_t checksum_offset() const { return optional_ + 64; }

 private:
  uint32_t Field32(size_t offset) const;
  void SetField32(size_t offset, uint32_t value);
  size_t SectionHeader(size_t index) const { return section_table_ + 40 * index; }
  void WriteSectionHeader(size_t index, const PeSection& s);

  std::string file_, path_;
  bool pe32_plus_ = false;
  size_t coff_ = 0, optional_ = 0, section_table_ = 0;
  uint32_t section_alignment_ = 0, file_alignment_ = 0, size_of_headers_ = 0;
  uint32_t directory_count_ = 0, end_of_sections_ = 0;
  std::vector<PeSection> sections_;
};

// The checksum of a Windows program file as the loader's image checker
// computes it: the file as 16-bit little-endian words (the checksum field
// counted as zero), summed with the carries folded back in, plus the file's
// length. Fed in pieces of any size.
class PeChecksum {
 public:
  void Add(const void* data, size_t n);
  uint32_t Finish() const;

 private:
  uint64_t sum_ = 0, length_ = 0;
  int odd_ = -1;  // the low byte of a word whose high byte comes next
};

}  // namespace tools

#endif  // TOOLS_PE_IMAGE_H_
