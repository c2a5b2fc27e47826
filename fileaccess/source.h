// Byte sources: where a document's bytes come from. A plain file is its own bytes; a compressed
// file is the bytes its decompression gives (compressed.h). Both answer reads at any offset
// and say what stopped a short read, so that a failure is never taken for the end of the data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/api.h"

enum class SourceStatus {
  ok,          // every byte asked for was given
  end,         // the data ends here
  incomplete,  // the compressed data stops in the middle: the end of what is known so far
  corrupt,     // the compressed data is damaged at `at`
  readFailed,  // the file could not be read at `at` (errno in `error`)
  tooLarge,    // decompressing needs more memory than may be had
  cancelled,   // the progress hook asked to stop
};

struct SourceRead {
  size_t bytes = 0;
  SourceStatus status = SourceStatus::ok;
  uint64_t at = 0;  // for a failure: the offset in the file (the compressed bytes) where it was
  int error = 0;    // readFailed: the errno
};

// How far a source is known: known bytes exist; when final, there are no more.
struct SourceExtent {
  uint64_t known = 0;
  bool final = false;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to count bytes from offset on into dest. Fewer only at the end of the data or on a
  // failure, which status then names.
  virtual SourceRead Read(uint64_t offset, uint8_t* dest, size_t count) = 0;
  virtual SourceExtent Extent() = 0;
};

// The bytes of an open file, read with the platform's file calls. The file stays the caller's.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(HFILE file) : file_(file) {}
  SourceRead Read(uint64_t offset, uint8_t* dest, size_t count) override;
  // The file's size now: it may grow.
  SourceExtent Extent() override;

 private:
  HFILE file_;
};

enum class Compression { none, gzip, xz, zstd };

// The format the first bytes of a file announce, whatever the file is called: gzip 1f 8b, xz
// fd 37 7a 58 5a 00, zstd 28 b5 2f fd or a zstd skippable frame (5x 2a 4d 18).
Compression DetectCompression(const uint8_t* bytes, size_t count);
const char* CompressionName(Compression format);  // "gzip", "xz", "zstd"; "" for none
