// A compressed file read as its decompressed bytes, at any offset, without a copy of them.
// Decoding forward leaves checkpoints behind (codec.h); a read decodes from the nearest one
// before it. The checkpoints together take at most 1/64 of the bytes decoded so far (and never
// more than kMaxIndexBytes: past that every other one is dropped and the spacing doubles), and
// the last few 64 KiB chunks decoded are kept, so paging back and forth near a place is cheap.
// A failure ends the data where it was found: the bytes before it are read as always.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fileaccess/codec.h"
#include "fileaccess/source.h"

inline constexpr size_t kMaxIndexBytes = size_t{32} << 20;
inline constexpr size_t kChunkBytes = 64 * 1024;

class CompressedSource final : public ByteSource, private CheckpointSink {
 public:
  // raw gives the file's own bytes and must outlive the source.
  CompressedSource(ByteSource& raw, Compression format, size_t maxIndexBytes = kMaxIndexBytes);
  ~CompressedSource() override;
  CompressedSource(const CompressedSource&) = delete;
  CompressedSource& operator=(const CompressedSource&) = delete;

  SourceRead Read(uint64_t offset, uint8_t* dest, size_t count) override;
  // Known: the bytes decoded so far, or the whole size where the file states it; final once
  // the end (or a failure) has been reached or the size is stated.
  SourceExtent Extent() override;

  Compression format() const { return format_; }
  // The failure that ends the data, once one was met (status ok until then). An incomplete
  // end is not kept: a later read looks again whether the file has grown.
  const SourceRead& failure() const { return failure_; }
  size_t IndexBytes() const;
  // How far into the compressed file decoding has been (for a count's progress).
  uint64_t CompressedFrontier() const { return inputFrontier_; }
  std::vector<uint64_t> CheckpointOffsets() const;  // decompressed offsets, ascending
  // The bytes a read at offset decodes before it gets there: from the nearest checkpoint, or
  // from where decoding stands; 0 when the bytes there are at hand.
  uint64_t DecodeDistance(uint64_t offset) const;
  // Called every few MiB while a read decodes; answering false stops the read (cancelled),
  // which the next read takes up where it stood.
  void SetProgress(std::function<bool(uint64_t decoded)> progress) {
    progress_ = std::move(progress);
  }

 private:
  struct Chunk {
    uint64_t index = UINT64_MAX;  // chunk number: bytes index * kChunkBytes on
    size_t length = 0;            // less than kChunkBytes only at the end of the data
    uint64_t used = 0;            // for choosing the least recently used
    std::vector<uint8_t> bytes;
  };

  bool Wants(uint64_t out, size_t cost) override;
  void Take(Checkpoint point) override;
  // The chunk holding offset, decoding it when needed; null with status set when the data
  // ends before offset.
  const Chunk* ChunkAt(uint64_t offset, SourceRead* status);
  SourceRead DecodeTo(uint64_t chunk);
  void Keep();  // the pending chunk, complete, into the cache
  void Thin();

  Compression format_;
  std::unique_ptr<Codec> codec_;
  std::vector<Checkpoint> points_;
  size_t pointBytes_ = 0;
  size_t maxIndexBytes_;
  uint64_t spacing_ = 256 * 1024;  // least output between two checkpoints
  bool sizeStated_ = false;
  uint64_t statedSize_ = 0;
  uint64_t frontier_ = 0;       // bytes decoded at least once
  uint64_t inputFrontier_ = 0;  // compressed bytes read to reach it
  bool ended_ = false;          // frontier_ is the end of the data
  SourceRead failure_;

  // The decoder's place and the chunk it is filling.
  bool positioned_ = false;
  uint64_t position_ = 0;
  Chunk pending_;
  size_t pendingFrom_ = 0;  // the pending chunk holds bytes from here on

  std::array<Chunk, 8> cache_;
  uint64_t clock_ = 0;
  std::function<bool(uint64_t)> progress_;
};

// A source for the file's bytes as they are to be shown: raw itself when it is not compressed.
std::unique_ptr<CompressedSource> OpenCompressed(ByteSource& raw);
