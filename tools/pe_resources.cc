/*
 * Writes a copy of a Windows stub program with a resource section added at its end.
 * AttachPeResources vets the stub, takes the sizes of the inputs, drops a section left by an
 * earlier run and lets LayOutResources place everything before AddSection makes the new header.
 * Header edits happen in the PeImage in memory; the image, the resource directory and the inputs'
 * bytes then go out in one forward pass through ChecksummedOutput, which sums them on the way. The
 * checksum field is patched after that pass, and the output is committed last.
 */
#include "tools/pe_resources.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/posix/hive_file.h"
#include "platform/posix/host_output_file.h"
#include "tools/pe_image.h"
#include "tools/pe_resource_directory.h"

namespace tools {
namespace {

using platform::Exception;

constexpr uint16_t kSubsystemWindowsGui = 2;
constexpr uint32_t kInitialisedReadableData = 0x40000040;
constexpr size_t kChunk = 64 * 1024;

// Reads a little-endian value byte by byte, so neither the host's byte order nor alignment
// matters. Too few bytes give 0, so a caller that must tell a short read from a zero field checks
// the size first.
uint32_t Get32(const std::string& bytes, size_t at) {
  if (bytes.size() < at + 4) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The text at `rva` up to its terminating zero (at most `limit` bytes).
std::string ReadText(const PeImage& image, uint32_t rva, size_t limit) {
  // Read stops at the section's end, so the zero may be missing; find then gives npos and the
  // whole piece is kept.
  const std::string bytes = image.Read(rva, limit);
  return bytes.substr(0, bytes.find('\0'));
}

// Whether the program imports FindResourceA from KERNEL32: the way a setup
// stub finds its payload. A program without it could never find one.
bool LooksUpResources(const PeImage& image) {
  const PeDirectory imports = image.Directory(kPeImportDirectory);
  const size_t thunk_size = image.pe32_plus() ? 8 : 4;
  // Import descriptors take 20 bytes each and end with one that is all zero. The loop condition
  // does not change from turn to turn: it skips the loop for a program without an import
  // directory.
  for (uint32_t at = imports.rva; imports.rva != 0; at += 20) {
    const std::string descriptor = image.Read(at, 20);
    if (descriptor.size() < 20 || descriptor.find_first_not_of('\0') == std::string::npos) return false;
    if (!platform::AnsiEqualNoCase(ReadText(image, Get32(descriptor, 12), 256), "KERNEL32.dll")) continue;
    // Offset 0 locates the lookup table and offset 16 the address table. Some linkers leave the
    // first one zero; in the file, the address table then names the same imports.
    uint32_t thunks = Get32(descriptor, 0);
    if (thunks == 0) thunks = Get32(descriptor, 16);
    for (;; thunks += static_cast<uint32_t>(thunk_size)) {
      const std::string thunk = image.Read(thunks, thunk_size);
      if (thunk.size() < thunk_size || thunk.find_first_not_of('\0') == std::string::npos) break;
      // The last byte holds the entry's top bit, in 4-byte and 8-byte entries alike. When it is
      // clear, the low half locates a 2-byte hint followed by the name, hence the + 2 below.
      const bool by_ordinal = static_cast<unsigned char>(thunk.back()) & 0x80;
      if (!by_ordinal && ReadText(image, Get32(thunk, 0) + 2, 64) == "FindResourceA") return true;
    }
  }
  return false;
}

// Whether the stub's resources are a payload that an earlier run attached:
// the last section, holding only resources of `types`.
bool IsAttachedPayload(const PeImage& image, const std::set<std::u16string>& types) {
  const PeDirectory resources = image.Directory(kPeResourceDirectory);
  const PeSection& last = image.sections().back();
  // Only the last section can be dropped, so resources that start anywhere else cannot be
  // replaced.
  if (resources.rva != last.virtual_address) return false;
  const std::string root = image.Read(resources.rva, 16);
  // The word at offset 12 holds two counts: named entries in the low half, numbered ones in the
  // high half. 0x00000001 is one named type and goes on; 0x00010000 is one numbered type, which
  // LayOutResources does not write, and is refused.
  if (root.size() < 16 || Get32(root, 12) >> 16 != 0) return false;  // entries by number
  const uint32_t named = Get32(root, 12) & 0xFFFF;
  for (uint32_t i = 0; i < named; ++i) {
    // The top bit marks a name given as text; the other 31 bits are its offset from the start of
    // the directory.
    const uint32_t name = Get32(image.Read(resources.rva + 16 + 8 * i, 4), 0) & 0x7FFFFFFF;
    const std::string length = image.Read(resources.rva + name, 2);
    if (length.size() < 2) return false;
    // The length counts UTF-16 units, not bytes, so the text after it takes twice as many bytes.
    const size_t units = static_cast<unsigned char>(length[0]) | static_cast<unsigned char>(length[1]) << 8;
    const std::string text = image.Read(resources.rva + name + 2, 2 * units);
    if (text.size() != 2 * units) return false;
    std::u16string type;
    for (size_t k = 0; k < units; ++k)
      type += static_cast<char16_t>(static_cast<unsigned char>(text[2 * k]) |
                                    static_cast<unsigned char>(text[2 * k + 1]) << 8);
    if (!types.count(type)) return false;
  }
  return true;
}

// The output as it is written, summed for the file checksum on the way.
class ChecksummedOutput {
 public:
  explicit ChecksummedOutput(const std::string& path) : file_(path) {}
  void Write(const void* data, size_t n) {
    file_.Write(data, n);
    sum_.Add(data, n);
  }
  // Pads with zeros up to the file offset `end`, which lies ahead.
  void PadTo(uint64_t end) {
    static const char kZeros[4096] = {};
    // Output only moves forward. An `end` equal to written() adds nothing; one behind it would
    // mean two pieces claiming the same bytes.
    if (end < written()) throw Exception("The resources overlap.");
    while (written() < end) Write(kZeros, static_cast<size_t>(std::min<uint64_t>(end - written(), sizeof kZeros)));
  }
  uint64_t written() const { return file_.written(); }
  // Writes made through this reference bypass the sum, which the checksum field itself needs.
  platform::posix::HostOutputFile& file() { return file_; }
  uint32_t checksum() const { return sum_.Finish(); }

 private:
  platform::posix::HostOutputFile file_;
  PeChecksum sum_;
};

// Both public functions vet the stub here, so CheckPeStub refuses it for the same reasons as
// AttachPeResources does before it turns to the resources.
PeImage ReadStub(const std::string& stub) {
  PeImage image(platform::posix::ReadHostFile(stub), stub);
  if (image.subsystem() != kSubsystemWindowsGui)
    throw Exception(stub + ": not a Windows GUI program (a console program or a driver)");
  if (!LooksUpResources(image))
    throw Exception(stub + ": not a setup stub: the program never looks up resources, so it could "
                    "not find its payload");
  return image;
}

}  // namespace

void CheckPeStub(const std::string& stub) { ReadStub(stub); }

void AttachPeResources(const std::string& stub,
                       const std::vector<platform::posix::ResourceInput>& resources,
                       const std::string& output) {
  // The mode is taken before anything is written, as `output` may be the stub itself.
  struct stat st;
  if (::stat(stub.c_str(), &st) != 0)
    throw Exception(stub + ": cannot read the stub program: " + std::strerror(errno));
  PeImage image = ReadStub(stub);

  std::set<std::u16string> types;
  std::vector<PeResourceItem> items;
  std::vector<std::unique_ptr<platform::posix::HostFileSource>> sources;
  for (const platform::posix::ResourceInput& r : resources) {
    // sources[i] belongs to items[i]; the two lists must grow together, since the copy loop below
    // uses one index for both.
    sources.push_back(std::make_unique<platform::posix::HostFileSource>(r.host_path));
    const uint64_t size = sources.back()->Size();
    if (size > 0x7FFFFFFF) throw Exception(r.host_path + ": too large for a resource");
    items.push_back({platform::AnsiToUtf16(r.type), platform::AnsiToUtf16(r.name),
                     static_cast<uint32_t>(size)});
    types.insert(items.back().type);
  }

  // This must come before NextVirtualAddress, or the new section would be placed behind the old
  // payload. The directory entry is cleared too, so that it does not point at a section that is
  // gone.
  const PeDirectory existing = image.Directory(kPeResourceDirectory);
  if (existing.rva != 0 || existing.size != 0) {
    if (!IsAttachedPayload(image, types))
      throw Exception(stub + ": the program carries resources of its own; give a stub without resources");
    image.RemoveLastSection();
    image.SetDirectory(kPeResourceDirectory, PeDirectory());
  }

  // The data entries hold addresses in memory, so the layout needs the section's address first,
  // while AddSection needs the layout's size. No section may be added or dropped between the two
  // calls.
  const PeResourceLayout layout = LayOutResources(items, image.NextVirtualAddress());
  const PeSection section = image.AddSection(".rsrc", layout.size, kInitialisedReadableData);
  image.SetDirectory(kPeResourceDirectory, {section.virtual_address, layout.size});
  // Zero means that the stub carries no checksum. The old value is read before it is cleared, and
  // cleared before the bytes are summed, because PeChecksum adds whatever it is given and the
  // field has to count as zero.
  const bool checksummed = image.checksum() != 0;
  image.SetChecksum(0);

  ChecksummedOutput out(output);
  out.Write(image.bytes().data(), image.bytes().size());
  out.Write(layout.directory.data(), layout.directory.size());
  std::vector<size_t> order(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // An empty resource may share its offset with the next one.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    // With an empty and a 3-byte resource both at 0x100, the pair (0x100, 0) sorts before (0x100,
    // 3). The other way round, written() would already be 3 bytes past 0x100 and PadTo would
    // throw.
    return std::make_pair(layout.data_offsets[a], items[a].size) <
           std::make_pair(layout.data_offsets[b], items[b].size);
  });
  std::unique_ptr<char[]> chunk(new char[kChunk]);
  for (size_t i : order) {
    out.PadTo(uint64_t(section.raw_offset) + layout.data_offsets[i]);
    // A 70003-byte resource goes out as 65536 and then 4467 bytes; an empty one skips the loop.
    for (uint64_t done = 0; done < items[i].size;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, items[i].size - done));
      sources[i]->ReadAt(done, chunk.get(), n);
      out.Write(chunk.get(), n);
      done += n;
    }
  }
  // The file must reach the raw size given in the section header, and this padding has to be
  // written before the sum is taken, because the file's length is part of it.
  out.PadTo(uint64_t(section.raw_offset) + section.raw_size);
  if (checksummed) {
    const uint32_t sum = out.checksum();
    const unsigned char field[4] = {static_cast<unsigned char>(sum), static_cast<unsigned char>(sum >> 8),
                                    static_cast<unsigned char>(sum >> 16),
                                    static_cast<unsigned char>(sum >> 24)};
    out.file().WriteAt(image.checksum_offset(), field, sizeof field);
  }
  // The mask drops the file type and keeps the permission bits, so the output can be run by
  // whoever could run the stub.
  out.file().Commit(st.st_mode & 07777);
}

}  // namespace tools
