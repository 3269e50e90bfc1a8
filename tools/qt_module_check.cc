/*
 * Judges from the bytes alone whether an ELF shared object suits the setup program, without
 * loading it. QtModuleProblem compares the identification bytes of the two files and then hands
 * over to ClassProblem with the 32-bit or 64-bit structures. That function checks the header, the
 * segments and the sections in turn and ends with a search of the dynamic symbols for the entry
 * function. The first problem met is returned as a phrase, and an empty string means that none was
 * found. The order matters, as later reads rely on bounds checked earlier.
 */
#include "tools/qt_module_check.h"

#include <elf.h>

#include <cstdint>
#include <cstring>

namespace tools {
namespace {

// Whether [offset, offset + size) lies within `bytes`, without overflow.
bool Within(const std::string& bytes, uint64_t offset, uint64_t size) {
  // Adding offset and size could wrap: with 10 bytes, offset 8 and size 2^64 - 4 the sum is 4.
  // Here the size is held against the 2 bytes left instead, and the first test keeps that
  // subtraction from going below zero.
  return offset <= bytes.size() && size <= bytes.size() - offset;
}

// Copies the value out because the offset may not be aligned for T. It checks no bounds; callers
// do that first with Within.
template <typename T>
T At(const std::string& bytes, uint64_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The checks past the identification bytes, for one ELF class. The byte
// order is the host's (checked by the caller against the program's).
template <typename Ehdr, typename Phdr, typename Shdr, typename Sym>
std::string ClassProblem(const std::string& module, const std::string& program,
                         const std::string& entry) {
  if (!Within(module, 0, sizeof(Ehdr)) || !Within(program, 0, sizeof(Ehdr))) {
    return "it is cut short: its ELF header is not whole";
  }
  const Ehdr header = At<Ehdr>(module, 0);
  const Ehdr program_header = At<Ehdr>(program, 0);
  if (header.e_machine != program_header.e_machine) {
    return "it is built for another machine (ELF machine " + std::to_string(header.e_machine) +
           ", the setup program's is " + std::to_string(program_header.e_machine) + ")";
  }
  if (header.e_type != ET_DYN) return "it is no shared object";
  // The loop below steps by sizeof(Phdr), so the file's entry size has to match; without segments
  // it does not matter.
  if (header.e_phnum != 0 && header.e_phentsize != sizeof(Phdr)) return "its headers are damaged";
  if (!Within(module, header.e_phoff, uint64_t(header.e_phnum) * sizeof(Phdr))) {
    return "it is cut short: its segment table lies past its end";
  }
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    const Phdr segment = At<Phdr>(module, header.e_phoff + uint64_t(i) * sizeof(Phdr));
    // The size in the file is what counts: a segment may be larger in memory, where the rest is
    // filled with zeros.
    if (!Within(module, segment.p_offset, segment.p_filesz)) {
      return "it is cut short: a segment lies past its end";
    }
  }
  // A shared object can be loaded without a section table, but the search below finds the symbols
  // through it.
  if (header.e_shnum == 0 || header.e_shentsize != sizeof(Shdr)) {
    return "it has no section table to find its entry in";
  }
  if (!Within(module, header.e_shoff, uint64_t(header.e_shnum) * sizeof(Shdr))) {
    return "it is cut short: its section table lies past its end";
  }
  auto section = [&](unsigned i) {
    return At<Shdr>(module, header.e_shoff + uint64_t(i) * sizeof(Shdr));
  };
  // All sections are checked before any is searched, so the symbol and name tables need no further
  // bounds check. SHT_NOBITS sections take no room in the file, and their size says nothing about
  // it.
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    const Shdr s = section(i);
    if (s.sh_type != SHT_NOBITS && !Within(module, s.sh_offset, s.sh_size)) {
      return "it is cut short: a section lies past its end";
    }
  }
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    const Shdr symbols = section(i);
    if (symbols.sh_type != SHT_DYNSYM) continue;
    // sh_link is used as a section index right after this, so it must be below the section count.
    if (symbols.sh_entsize != sizeof(Sym) || symbols.sh_link >= header.e_shnum) {
      return "its dynamic symbols are damaged";
    }
    const Shdr names = section(symbols.sh_link);
    if (names.sh_type != SHT_STRTAB) return "its dynamic symbols are damaged";
    for (uint64_t at = 0; at + sizeof(Sym) <= symbols.sh_size; at += sizeof(Sym)) {
      const Sym symbol = At<Sym>(module, symbols.sh_offset + at);
      // The name and its terminating zero within the name table.
      if (symbol.st_name >= names.sh_size || names.sh_size - symbol.st_name <= entry.size() ||
          module.compare(names.sh_offset + symbol.st_name, entry.size() + 1,
                         entry.c_str(), entry.size() + 1) != 0) {
        // The comparison includes the terminating zero, so a longer name that merely begins with
        // `entry` is passed over too. With 6 bytes left in the table, a 6-letter entry is skipped,
        // as it needs 7.
        continue;
      }
      // One byte holds both: 0x12 is binding 1 (global) and type 2 (function).
      const unsigned binding = symbol.st_info >> 4, type = symbol.st_info & 0xf;
      // An undefined symbol is one the module imports, and a hidden one cannot be looked up from
      // outside, so neither counts as an export.
      if (symbol.st_shndx != SHN_UNDEF && type == STT_FUNC &&
          (binding == STB_GLOBAL || binding == STB_WEAK) &&
          (symbol.st_other & 0x3) == STV_DEFAULT) {
        return "";
      }
    }
  }
  return "it does not export the module's entry function " + entry;
}

bool HostOrder(unsigned char data) {
  // The low byte of 1 comes first in memory on a little-endian host only.
  const uint16_t one = 1;
  const bool little = *reinterpret_cast<const unsigned char*>(&one) == 1;
  return data == (little ? ELFDATA2LSB : ELFDATA2MSB);
}

}  // namespace

std::string QtModuleProblem(const std::string& module, const std::string& program,
                            const std::string& entry) {
  // The size test comes first, so that the comparison and the later reads of the class and byte
  // order stay within the bytes.
  if (module.size() < EI_NIDENT || std::memcmp(module.data(), ELFMAG, SELFMAG) != 0) {
    return "it is no ELF file";
  }
  if (program.size() < EI_NIDENT || std::memcmp(program.data(), ELFMAG, SELFMAG) != 0) {
    return "the setup program is no ELF file";
  }
  const unsigned char cls = module[EI_CLASS], program_cls = program[EI_CLASS];
  if (cls != ELFCLASS32 && cls != ELFCLASS64) return "its ELF class is unknown";
  auto bits = [](unsigned char c) { return c == ELFCLASS64 ? "64-bit" : "32-bit"; };
  if (cls != program_cls) {
    return std::string("it is a ") + bits(cls) + " object; the setup program is " +
           bits(program_cls);
  }
  if (module[EI_DATA] != program[EI_DATA]) return "its byte order is not the setup program's";
  // The fields are read in this host's byte order.
  if (!HostOrder(static_cast<unsigned char>(module[EI_DATA]))) {
    return "its byte order is not this machine's";
  }
  if (cls == ELFCLASS64) {
    return ClassProblem<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr, Elf64_Sym>(module, program, entry);
  }
  return ClassProblem<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr, Elf32_Sym>(module, program, entry);
}

}  // namespace tools
