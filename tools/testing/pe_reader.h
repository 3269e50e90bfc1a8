#ifndef TOOLS_TESTING_PE_READER_H_
#define TOOLS_TESTING_PE_READER_H_

// For the tests of the PE resource writer and of mksetup --windows: stubs
// laid out byte by byte, and a reader of Windows programs written from the
// format alone, sharing nothing with the writer, that checks the headers
// strictly (GoogleTest expectations) and reads every resource back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tools {
namespace testing {

inline uint32_t U16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b.at(at)) | static_cast<unsigned char>(b.at(at + 1)) << 8;
}
inline uint32_t U32(const std::string& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
inline void Set16(std::string& b, size_t at, uint32_t v) {
  b.at(at) = static_cast<char>(v & 0xFF);
  b.at(at + 1) = static_cast<char>((v >> 8) & 0xFF);
}
inline void Set32(std::string& b, size_t at, uint32_t v) {
  Set16(b, at, v & 0xFFFF);
  Set16(b, at + 2, v >> 16);
}

// A Windows GUI program as a linker lays it out, reduced to what matters
// here: a DOS header pointing at the PE headers at 0x40, a .text section (a
// lone `ret`) at 0x1000 and an .idata section at 0x2000 importing one
// function of KERNEL32.dll, file alignment 0x200, section alignment 0x1000.
struct StubShape {
  bool pe32_plus = false;
  uint32_t checksum = 0;
  const char* import = "FindResourceA";
};

constexpr size_t kPe = 0x40, kCoff = kPe + 4, kOptional = kCoff + 20;

inline size_t DirectoriesAt(bool pe32_plus) { return kOptional + (pe32_plus ? 112 : 96); }
inline size_t SectionTableAt(bool pe32_plus) { return DirectoriesAt(pe32_plus) + 16 * 8; }

inline std::string MakeStub(const StubShape& shape = StubShape()) {
  std::string b(0x600, '\0');
  b[0] = 'M', b[1] = 'Z';
  Set32(b, 0x3C, kPe);
  b.replace(kPe, 4, std::string("PE\0\0", 4));
  Set16(b, kCoff, shape.pe32_plus ? 0x8664 : 0x14C);
  Set16(b, kCoff + 2, 2);
  Set32(b, kCoff + 4, 0x5F5E1000);  // a time stamp, kept as it is
  Set16(b, kCoff + 16, static_cast<uint32_t>(SectionTableAt(shape.pe32_plus) - kOptional));
  Set16(b, kCoff + 18, shape.pe32_plus ? 0x0022 : 0x0102);
  Set16(b, kOptional, shape.pe32_plus ? 0x20B : 0x10B);
  Set32(b, kOptional + 4, 0x200);   // code
  Set32(b, kOptional + 8, 0x200);   // initialised data
  Set32(b, kOptional + 16, 0x1000);  // entry point
  Set32(b, kOptional + 32, 0x1000);
  Set32(b, kOptional + 36, 0x200);
  Set32(b, kOptional + 56, 0x3000);  // image size
  Set32(b, kOptional + 60, 0x200);   // headers
  Set32(b, kOptional + 64, shape.checksum);
  Set16(b, kOptional + 68, 2);  // GUI
  const size_t directories = DirectoriesAt(shape.pe32_plus);
  Set32(b, directories - 4, 16);
  Set32(b, directories + 8, 0x2000);  // imports
  Set32(b, directories + 12, 40);
  struct {
    const char* name;
    uint32_t rva, characteristics;
  } sections[] = {{".text", 0x1000, 0x60000020}, {".idata", 0x2000, 0xC0000040}};
  for (size_t i = 0; i < 2; ++i) {
    const size_t h = SectionTableAt(shape.pe32_plus) + 40 * i;
    b.replace(h, std::string(sections[i].name).size(), sections[i].name);
    Set32(b, h + 8, 0x100);
    Set32(b, h + 12, sections[i].rva);
    Set32(b, h + 16, 0x200);
    Set32(b, h + 20, 0x200 + 0x200 * static_cast<uint32_t>(i));
    Set32(b, h + 36, sections[i].characteristics);
  }
  b[0x200] = '\xC3';
  // .idata: one descriptor and the closing zero one, the thunks at 0x2040,
  // the DLL's name at 0x2060, the hint and function name at 0x2080.
  const size_t idata = 0x400;
  Set32(b, idata, 0x2040);
  Set32(b, idata + 12, 0x2060);
  Set32(b, idata + 16, 0x2040);
  Set32(b, idata + 0x40, 0x2080);
  b.replace(idata + 0x60, 12, "KERNEL32.dll");
  b.replace(idata + 0x82, std::string(shape.import).size(), shape.import);
  return b;
}

// The checksum by its definition: 16-bit words with the carry folded back,
// the checksum field counted as zero, plus the length.
inline uint32_t Checksum(std::string file, size_t field) {
  Set32(file, field, 0);
  const uint32_t length = static_cast<uint32_t>(file.size());
  if (file.size() % 2) file += '\0';
  uint32_t sum = 0;
  for (size_t i = 0; i < file.size(); i += 2) {
    sum += U16(file, i);
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return sum + length;
}

struct Section {
  std::string name;
  uint32_t virtual_size, rva, raw_size, raw_offset;
};

// What a loader sees of a program: its sections, checked strictly against
// the headers, and its resources by type and name, each read through its
// data entry.
struct Program {
  std::vector<Section> sections;
  uint32_t image_size = 0, initialised = 0, checksum = 0, checksum_field = 0;
  uint32_t resource_rva = 0, resource_size = 0;
  std::map<std::string, std::map<std::string, std::string>> resources;  // type, name, bytes
  std::vector<uint32_t> languages;
};

inline std::string Text(const std::string& b, size_t at) {
  std::string text;
  for (uint32_t i = 0, n = U16(b, at); i < n; ++i) {
    const uint32_t unit = U16(b, at + 2 + 2 * i);
    EXPECT_LT(unit, 0x100u) << "test names are Latin-1";
    text += static_cast<char>(unit);
  }
  return text;
}

inline Program ReadProgram(const std::string& b) {
  Program p;
  const size_t pe = U32(b, 0x3C), coff = pe + 4, optional = coff + 20;
  const bool plus = U16(b, optional) == 0x20B;
  const uint32_t section_alignment = U32(b, optional + 32), file_alignment = U32(b, optional + 36);
  const uint32_t headers = U32(b, optional + 60);
  p.initialised = U32(b, optional + 8);
  p.image_size = U32(b, optional + 56);
  p.checksum_field = static_cast<uint32_t>(optional + 64);
  p.checksum = U32(b, optional + 64);
  const size_t directories = optional + (plus ? 112 : 96);
  p.resource_rva = U32(b, directories + 16);
  p.resource_size = U32(b, directories + 20);
  const size_t table = optional + U16(b, coff + 16);
  const uint32_t count = U16(b, coff + 2);
  EXPECT_LE(table + 40 * count, headers) << "the section table runs into the sections";
  uint32_t virtual_end = headers, raw_end = headers;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t h = table + 40 * i;
    Section s{b.substr(h, 8).c_str(), U32(b, h + 8), U32(b, h + 12), U32(b, h + 16), U32(b, h + 20)};
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.rva % section_alignment, 0u);
    EXPECT_GE(s.rva, virtual_end) << "overlaps the section before in memory";
    virtual_end = s.rva + (std::max(s.virtual_size, s.raw_size) + section_alignment - 1) /
                              section_alignment * section_alignment;
    EXPECT_EQ(s.raw_offset % file_alignment, 0u);
    EXPECT_EQ(s.raw_size % file_alignment, 0u);
    EXPECT_GE(s.raw_offset, raw_end) << "overlaps the section before in the file";
    raw_end = s.raw_offset + s.raw_size;
    p.sections.push_back(s);
  }
  EXPECT_EQ(p.image_size, virtual_end);
  EXPECT_EQ(b.size(), raw_end) << "bytes after the last section";
  if (p.resource_rva == 0) return p;

  // The resource tree, from the section holding the data directory's entry.
  const Section* rsrc = nullptr;
  for (const Section& s : p.sections)
    if (p.resource_rva >= s.rva && p.resource_rva < s.rva + s.virtual_size) rsrc = &s;
  EXPECT_NE(rsrc, nullptr);
  if (!rsrc) return p;
  EXPECT_LE(p.resource_rva + p.resource_size, rsrc->rva + rsrc->virtual_size);
  const size_t base = rsrc->raw_offset + (p.resource_rva - rsrc->rva);
  auto entries = [&](uint32_t at, bool named) {
    std::vector<std::pair<uint32_t, uint32_t>> list;
    const uint32_t names = U16(b, base + at + 12), ids = U16(b, base + at + 14);
    EXPECT_EQ(named ? ids : names, 0u);
    for (uint32_t i = 0; i < names + ids; ++i)
      list.push_back({U32(b, base + at + 16 + 8 * i), U32(b, base + at + 20 + 8 * i)});
    return list;
  };
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  for (auto [type_name, type_table] : entries(0, true)) {
    EXPECT_TRUE(type_name & 0x80000000u && type_table & 0x80000000u);
    const std::string type = Text(b, base + (type_name & 0x7FFFFFFF));
    std::string previous;
    for (auto [name_field, language_table] : entries(type_table & 0x7FFFFFFF, true)) {
      const std::string name = Text(b, base + (name_field & 0x7FFFFFFF));
      EXPECT_LT(previous, name) << "names out of order for the loader's search";
      previous = name;
      const auto languages = entries(language_table & 0x7FFFFFFF, false);
      EXPECT_EQ(languages.size(), 1u);
      p.languages.push_back(languages.at(0).first);
      const uint32_t data_entry = languages.at(0).second;
      EXPECT_FALSE(data_entry & 0x80000000u);
      const uint32_t rva = U32(b, base + data_entry), size = U32(b, base + data_entry + 4);
      EXPECT_GE(rva, rsrc->rva);
      EXPECT_LE(rva + size, rsrc->rva + rsrc->virtual_size) << name << " runs out of its section";
      spans.push_back({rva, rva + size});
      p.resources[type][name] = b.substr(rsrc->raw_offset + (rva - rsrc->rva), size);
    }
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first) << "overlap";
  return p;
}

}  // namespace testing
}  // namespace tools

#endif  // TOOLS_TESTING_PE_READER_H_
