// A plain file as a byte source, and telling compressed files by their first bytes.
#include "fileaccess/source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// Reads a plain file at any offset through the platform's file calls and recognises compressed
// data by its leading bytes. Read seeks before each request, so it relies on no earlier file
// position, but it does move the position of the handle it shares with the caller. A count of zero
// returns ok without touching the file.
SourceRead FileSource::Read(uint64_t offset, uint8_t* dest, size_t count) {
  SourceRead result;
  if (count == 0) return result;
  errno = 0;
  if (file_ == HFILE_ERROR || _llseek(file_, static_cast<int64_t>(offset), SEEK_SET_) < 0) {
    result.status = SourceStatus::readFailed;
    result.at = offset;
    result.error = file_ == HFILE_ERROR || errno == 0 ? EBADF : errno;
    return result;
  }
  while (result.bytes < count) {
    // _lread takes a 32-bit count, so a larger request goes in pieces of at most 1 GiB: 2.5 GiB
    // takes three reads.
    const auto piece = static_cast<uint32_t>(std::min<size_t>(count - result.bytes, 1u << 30));
    const uint32_t got = std::min(_lread(file_, dest + result.bytes, piece), piece);
    result.bytes += got;
    // Only a short piece ends the loop early. A request that stops exactly at the file's end stays
    // ok, and the next read, getting 0 bytes, reports end.
    if (got < piece) {
      // A read that failed, or the end of the file.
      if (const int error = GetReadError()) {
        result.status = SourceStatus::readFailed;
        // Bytes already read stay counted: 100 bytes from offset 4096 before the failure give
        // 4196.
        result.at = offset + result.bytes;
        result.error = error;
      } else {
        result.status = SourceStatus::end;
      }
      break;
    }
  }
  return result;
}

SourceExtent FileSource::Extent() {
  const int64_t size = file_ == HFILE_ERROR ? -1 : _filelengthi64(file_);
  // A size that cannot be had becomes 0 known bytes, and final stays false because the file may
  // still grow.
  return {size < 0 ? 0 : static_cast<uint64_t>(size), false};
}

Compression DetectCompression(const uint8_t* bytes, size_t count) {
  static constexpr uint8_t kGzip[] = {0x1f, 0x8b};
  static constexpr uint8_t kXz[] = {0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00};
  static constexpr uint8_t kZstd[] = {0x28, 0xb5, 0x2f, 0xfd};
  const auto starts = [&](const uint8_t* magic, size_t n) {
    // The length test comes first, so memcmp never reads past a file shorter than the signature.
    return count >= n && std::memcmp(bytes, magic, n) == 0;
  };
  if (starts(kGzip, sizeof kGzip)) return Compression::gzip;
  if (starts(kXz, sizeof kXz)) return Compression::xz;
  if (starts(kZstd, sizeof kZstd)) return Compression::zstd;
  // A skippable frame first: a parallel compressor's frame sizes, or other metadata.
  if (count >= 4 && (bytes[0] & 0xf0) == 0x50 && bytes[1] == 0x2a && bytes[2] == 0x4d &&
      bytes[3] == 0x18) {
    // The mask ignores the low four bits, so first bytes 50 to 5f all match.
    return Compression::zstd;
  }
  return Compression::none;
}

const char* CompressionName(Compression format) {
  switch (format) {
    case Compression::gzip:
      return "gzip";
    case Compression::xz:
      return "xz";
    case Compression::zstd:
      return "zstd";
    case Compression::none:
      break;
  }
  return "";
}
