#include "archive/zlb_decoder.h"

#include <zlib.h>
#ifdef SETUP_WITH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <cstring>
#include <limits>

#include "archive/crc32.h"
#include "platform/exception.h"

namespace archive {

namespace {

constexpr size_t kStep = 4096;  // directory bytes per progress step
// The check reads blocks as large as the file layer reads past its own
// read-ahead, so the bytes go straight from the system into our block.
constexpr size_t kVerifyBlock = 128 * 1024;
constexpr size_t kInputBuffer = 64 * 1024;
constexpr size_t kStreamBuffer = 64 * 1024;
// Deflate cannot expand one input byte into more than 1032 output bytes
// (a 258-byte match coded in two bits), which bounds what a compressed
// directory of a given size can deliver.
constexpr int64_t kMaxInflateRatio = 1032;
#ifdef SETUP_WITH_LIBDEFLATE
// Entries up to this size are decoded whole: below it libdeflate's decoder
// costs less CPU than zlib's streaming one (bench/extract_peers), and the
// two buffers it needs stay small.
constexpr int64_t kWholeDecodeLimit = 1024 * 1024;
#endif

}  // namespace

namespace zlb_detail {

// One zlib stream at a time, read from the current position of a file;
// Restart begins the next one without making a new inflater.
class Inflater {
 public:
  explicit Inflater(platform::File& input) : input_(input), buffer_(kInputBuffer) {
    if (inflateInit(&z_) != Z_OK) throw platform::Exception("Out of memory");
    // The Adler-32 at a stream's end is never looked at (a failure after the
    // last byte asked for does not count, and each entry has its CRC-32), so
    // zlib is spared summing every byte for it; a reset keeps this.
    inflateValidate(&z_, 0);
  }
  ~Inflater() { inflateEnd(&z_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  void Restart() {
    inflateReset(&z_);
    z_.avail_in = 0;
    eof_ = false;
  }

  // Inflates up to `n` bytes into `out` and returns how many came: fewer
  // than `n` only when the stream is damaged, ends, or its input runs out.
  // A failure found only after the last byte asked for does not count.
  size_t Fill(uint8_t* out, size_t n) {
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(n);
    while (z_.avail_out > 0) {
      if (z_.avail_in == 0 && !eof_) {
        size_t got = input_.Read(buffer_.data(), buffer_.size());
        eof_ = got == 0;
        z_.next_in = buffer_.data();
        z_.avail_in = static_cast<uInt>(got);
      }
      int ret = inflate(&z_, Z_NO_FLUSH);
      if (z_.avail_out == 0) break;
      bool starved = ret == Z_BUF_ERROR && z_.avail_in == 0 && eof_;
      if (ret == Z_STREAM_END || starved || (ret != Z_OK && ret != Z_BUF_ERROR)) break;
    }
    return n - z_.avail_out;
  }

 private:
  platform::File& input_;
  std::vector<uint8_t> buffer_;
  z_stream z_{};
  bool eof_ = false;
};

#ifdef SETUP_WITH_LIBDEFLATE
// A zlib stream decoded in one call from a buffer that holds it whole.
class WholeDecoder {
 public:
  WholeDecoder() : decompressor_(libdeflate_alloc_decompressor()) {
    if (decompressor_ == nullptr) throw platform::Exception("Out of memory");
  }
  ~WholeDecoder() { libdeflate_free_decompressor(decompressor_); }
  WholeDecoder(const WholeDecoder&) = delete;
  WholeDecoder& operator=(const WholeDecoder&) = delete;

  // Decodes the stream at `input`'s position into `out`, which gets
  // exactly `size` bytes; false when the stream does not give exactly that
  // many (damaged, shorter, longer, or cut off by the file's end, or longer
  // in its coded form than a compressor would make it), `input`'s position
  // then anywhere.
  bool Decode(platform::File& input, size_t size, uint8_t* out) {
    // Deflate's stored blocks add 5 bytes in 65535 and fixed codes one bit
    // in eight; what is read past the stream is not used.
    const size_t room = size + size / 8 + 1024;
    if (room > in_size_) {
      in_.reset(new uint8_t[room]);
      in_size_ = room;
    }
    const size_t got = ReadFully(input, in_.get(), room);
    size_t made = 0;
    return libdeflate_zlib_decompress(decompressor_, in_.get(), got, out, size, &made) ==
               LIBDEFLATE_SUCCESS &&
           made == size;
  }

 private:
  libdeflate_decompressor* decompressor_;
  std::unique_ptr<uint8_t[]> in_;
  size_t in_size_ = 0;
};
#else
class WholeDecoder {};  // never made: every entry is streamed through zlib
#endif

}  // namespace zlb_detail

size_t ReadFully(platform::File& file, uint8_t* buffer, size_t n) {
  size_t got = 0;
  while (got < n) {
    size_t r = file.Read(buffer + got, n - got);
    if (r == 0) break;
    got += r;
  }
  return got;
}

std::unique_ptr<platform::File> OpenZlbFile(platform::FileSystem& files, const std::string& path) {
  if (!files.FileExists(path)) throw platform::Exception(kArchiveNotFound);
  try {
    return files.OpenFile(path, platform::ShareMode::kDenyWrite);
  } catch (const platform::Exception&) {
    throw platform::Exception(UnableToOpenFile(path));  // the file layer's text is not passed on
  }
}

namespace {

// The trailer of an archive of `size` bytes; false when there is none to read.
bool ReadTrailer(platform::File& archive, int64_t size, TZLBTrailer* trailer) {
  if (size < static_cast<int64_t>(kTrailerSize)) return size == 0;
  uint8_t bytes[kTrailerSize];
  archive.Seek(size - static_cast<int64_t>(kTrailerSize));
  if (ReadFully(archive, bytes, kTrailerSize) != kTrailerSize) return false;
  *trailer = DecodeTrailer(bytes);
  return true;
}

}  // namespace

TZLBTrailer VerifyZlb(platform::File& archive) {
  const int64_t size = archive.Size();
  archive.Seek(0);
  uint32_t crc = 0;
  std::vector<uint8_t> block(kVerifyBlock);
  for (int64_t remaining = size - static_cast<int64_t>(kTrailerSize); remaining > 0;) {
    const size_t ask = static_cast<size_t>(std::min<int64_t>(remaining, kVerifyBlock));
    const size_t got = ReadFully(archive, block.data(), ask);
    crc = Crc32(crc, block.data(), got);
    if (got < ask) break;  // the file shrank under us; the CRC will differ
    remaining -= static_cast<int64_t>(ask);
  }
  TZLBTrailer trailer;
  if (!ReadTrailer(archive, size, &trailer) || (size != 0 && trailer.ArchiveCRC != crc))
    throw platform::Exception(kArchiveCorrupted);
  return trailer;
}

TZLBTrailer ReadZlbTrailer(platform::File& archive) {
  TZLBTrailer trailer;
  if (!ReadTrailer(archive, archive.Size(), &trailer)) throw platform::Exception(kArchiveCorrupted);
  return trailer;
}

ZlbDirectory LoadZlbDirectory(platform::File& archive, const TZLBTrailer& trailer,
                              const ZlbDirectoryProgress& progress) {
  ZlbDirectory directory;
  const int32_t count = trailer.EntryCount;
  // No entries: nothing is read. A negative count loads none from a plain
  // directory and is refused for a compressed one, as no stream inflates
  // to a negative size.
  if (count == 0 || (count < 0 && !trailer.DirectoryCompressed)) return directory;
  const int64_t total = static_cast<int64_t>(count) * static_cast<int64_t>(kEntrySize);
  const int64_t available = archive.Size() - trailer.DirectoryOffset;
  if (trailer.DirectoryOffset < 0) throw platform::Exception(kUnableToReadFileList);
  // Records are decoded as their bytes arrive; only the compact entries
  // are kept.
  uint8_t record[kEntrySize];
  size_t partial = 0;
  auto append = [&](const uint8_t* data, size_t n) {
    while (n > 0) {
      size_t take = std::min(n, kEntrySize - partial);
      std::memcpy(record + partial, data, take);
      partial += take;
      data += take;
      n -= take;
      if (partial == kEntrySize) {
        directory.Append(record);
        partial = 0;
      }
    }
  };
  // A directory is never taken beyond what the file can deliver, so the
  // room made for its entries is bounded by the file's size too.
  if (trailer.DirectoryCompressed
          ? count < 0 || total > std::numeric_limits<int32_t>::max() ||
                total > available * kMaxInflateRatio
          : total > available)
    throw platform::Exception(kUnableToReadFileList);
  directory.Reserve(static_cast<size_t>(count));
  archive.Seek(trailer.DirectoryOffset);
  if (trailer.DirectoryCompressed) {
    zlb_detail::Inflater inflater(archive);
    uint8_t step[kStep];
    for (int64_t done = 0; done < total;) {
      size_t chunk = static_cast<size_t>(std::min<int64_t>(total - done, kStep));
      if (inflater.Fill(step, chunk) != chunk) throw platform::Exception(kUnableToReadFileList);
      done += static_cast<int64_t>(chunk);
      if (progress) progress(done, total);
      append(step, chunk);
    }
  } else {
    std::vector<uint8_t> block(kInputBuffer);
    for (int64_t remaining = total; remaining > 0;) {
      size_t chunk = static_cast<size_t>(std::min<int64_t>(remaining, block.size()));
      if (ReadFully(archive, block.data(), chunk) != chunk)
        throw platform::Exception(kUnableToReadFileList);
      append(block.data(), chunk);
      remaining -= static_cast<int64_t>(chunk);
    }
  }
  directory.Trim();
  return directory;
}

ZlbDirectory OpenZlb(platform::File& archive) {
  return LoadZlbDirectory(archive, VerifyZlb(archive));
}

ZlbContent::ZlbContent(platform::File& archive) : archive_(archive) {}

ZlbContent::~ZlbContent() = default;

void ZlbContent::Start(const ZlbEntryInfo& entry) {
  left_ = std::max<int64_t>(entry.file_size, 0);
  // Data before the start of the file is data that is not there.
  ended_ = entry.data_offset < 0;
  inflating_ = !entry.stored;
  whole_size_ = 0;
  if (ended_) return;
  archive_.Seek(entry.data_offset);
  if (!inflating_) return;
#ifdef SETUP_WITH_LIBDEFLATE
  // Anything the whole decode does not take is left to zlib, which
  // decides how much of it is delivered.
  if (left_ > 0 && left_ <= kWholeDecodeLimit) {
    if (!whole_decoder_) {
      whole_decoder_ = std::make_unique<zlb_detail::WholeDecoder>();
      whole_.reset(new uint8_t[kWholeDecodeLimit]);
    }
    if (whole_decoder_->Decode(archive_, static_cast<size_t>(left_), whole_.get())) {
      whole_size_ = static_cast<size_t>(left_);
      whole_at_ = 0;
      return;
    }
    archive_.Seek(entry.data_offset);
  }
#endif
  if (inflater_)
    inflater_->Restart();
  else
    inflater_ = std::make_unique<zlb_detail::Inflater>(archive_);
}

size_t ZlbContent::Read(uint8_t* out, size_t n) {
  const size_t ask = static_cast<size_t>(std::min<int64_t>(left_, static_cast<int64_t>(n)));
  if (ended_ || ask == 0) return 0;
  size_t got;
  if (whole_size_ > 0) {
    got = ask;
    std::memcpy(out, whole_.get() + whole_at_, got);
    whole_at_ += got;
  } else {
    got = inflating_ ? inflater_->Fill(out, ask) : ReadFully(archive_, out, ask);
  }
  ended_ = got < ask;
  left_ -= static_cast<int64_t>(got);
  return got;
}

uint32_t ZlbContent::Stream(const ZlbEntryInfo& entry, int index, const Sink& sink) {
  Start(entry);
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(left_, kStreamBuffer)));
  uint32_t crc = 0;
  while (left_ > 0) {
    const size_t got = Read(buffer.data(), buffer.size());
    if (got == 0) throw platform::Exception(FileIsCorrupt(index));
    crc = Crc32(crc, buffer.data(), got);
    sink(buffer.data(), got);
  }
  return crc;
}

}  // namespace archive
