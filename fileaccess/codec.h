// What a compressed source asks of one format's decoder (codec_gzip.cpp, codec_xz.cpp,
// codec_zstd.cpp): restart at a checkpoint, decode forward, and offer the places where a
// later read could restart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fileaccess/source.h"

// A place decoding can restart from without decoding what comes before it.
struct Checkpoint {
  uint64_t out = 0;  // decompressed offset
  uint64_t in = 0;   // compressed offset where decoding goes on
  uint8_t bits = 0;  // gzip inside a deflate stream: bits of the byte before `in` still unread
  uint8_t kind = 0;  // the format's own: member or frame start, inside a stream, block
  std::vector<uint8_t> window;  // gzip inside a deflate stream: the output before `out`
  size_t Cost() const { return sizeof(Checkpoint) + window.capacity(); }
};

// The source's side of collecting checkpoints while decoding past what is indexed.
class CheckpointSink {
 public:
  virtual ~CheckpointSink() = default;
  // Whether a checkpoint of cost bytes at decompressed offset out would be kept.
  virtual bool Wants(uint64_t out, size_t cost) = 0;
  virtual void Take(Checkpoint point) = 0;
};

struct DecodeStep {
  size_t produced = 0;
  SourceStatus status = SourceStatus::ok;  // ok: more may follow
  uint64_t at = 0;                         // compressed offset of a failure
  int error = 0;
};

// What a format knows before any decoding: where decoding may start and, when the file says
// so, its whole decompressed size.
struct CodecStart {
  std::vector<Checkpoint> points;  // at least the start
  bool sizeKnown = false;
  uint64_t size = 0;
  SourceStatus status = SourceStatus::ok;
  uint64_t at = 0;
};

class Codec {
 public:
  virtual ~Codec() = default;
  virtual CodecStart Begin() = 0;
  // Decoding goes on from point (one Begin gave or the sink took).
  virtual DecodeStep Restart(const Checkpoint& point) = 0;
  // Up to room bytes into out; at least one unless status is not ok. Offers checkpoints to sink
  // at the places it can restart from.
  virtual DecodeStep Decode(uint8_t* out, size_t room, CheckpointSink& sink) = 0;
  // Memory the format keeps for its own index.
  virtual size_t IndexBytes() const { return 0; }
  // The compressed offset decoding has read up to.
  virtual uint64_t InputOffset() const = 0;
};

std::unique_ptr<Codec> MakeGzipCodec(ByteSource& raw);
std::unique_ptr<Codec> MakeXzCodec(ByteSource& raw);
std::unique_ptr<Codec> MakeZstdCodec(ByteSource& raw);

// Compressed bytes read forward through one buffer, for the decoders.
class CompressedInput {
 public:
  explicit CompressedInput(ByteSource& raw) : raw_(raw), buffer_(kSize) {}
  void Seek(uint64_t offset) {
    start_ = offset;
    next_ = 0;
    end_ = 0;
  }
  // Reads more when all is used; false when none came (failure() says whether it was one).
  bool Fill();
  const uint8_t* data() const { return buffer_.data() + next_; }
  size_t available() const { return end_ - next_; }
  void Consume(size_t n) { next_ += n; }
  uint64_t offset() const { return start_ + next_; }  // of the next byte
  const SourceRead& last() const { return last_; }

 private:
  static constexpr size_t kSize = 64 * 1024;
  ByteSource& raw_;
  std::vector<uint8_t> buffer_;
  uint64_t start_ = 0;  // compressed offset of buffer_[0]
  size_t next_ = 0;
  size_t end_ = 0;
  SourceRead last_;
};
