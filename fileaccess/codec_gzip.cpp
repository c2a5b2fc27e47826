// gzip: members one after another, each a header, a raw deflate stream and a trailer. Inflation
// stops at every deflate block boundary, where a checkpoint can be taken: the compressed
// position to the bit and the last 32 KiB of output, which a restart gives back to zlib as its
// dictionary. A member's CRC and length are checked whenever it was decoded from its start.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "fileaccess/codec.h"

namespace {

constexpr uint8_t kMemberStart = 0;
constexpr uint8_t kInsideStream = 1;
constexpr size_t kWindowBytes = 32768;

enum class Phase { header, deflate, trailer, done };

class GzipCodec final : public Codec {
 public:
  explicit GzipCodec(ByteSource& raw) : raw_(raw), input_(raw) {
    std::memset(&stream_, 0, sizeof stream_);
    ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
  }
  ~GzipCodec() override {
    if (ready_) inflateEnd(&stream_);
  }
  GzipCodec(const GzipCodec&) = delete;
  GzipCodec& operator=(const GzipCodec&) = delete;

  CodecStart Begin() override {
    CodecStart start;
    start.points.push_back(Checkpoint{});
    if (!ready_) start.status = SourceStatus::tooLarge;
    return start;
  }

  DecodeStep Restart(const Checkpoint& point) override {
    DecodeStep step;
    if (!ready_) return Fail(SourceStatus::tooLarge, 0);
    out_ = point.out;
    inflateReset(&stream_);
    if (point.kind == kMemberStart) {
      input_.Seek(point.in);
      phase_ = Phase::header;
      return step;
    }
    // Inside a deflate stream: the byte before `in` holds bits still to be read.
    uint64_t from = point.in;
    if (point.bits > 0) {
      uint8_t byte = 0;
      const SourceRead got = raw_.Read(point.in - 1, &byte, 1);
      if (got.bytes != 1) return FromRead(got, point.in - 1);
      if (inflatePrime(&stream_, point.bits, byte >> (8 - point.bits)) != Z_OK) {
        return Fail(SourceStatus::corrupt, point.in);
      }
    }
    if (!point.window.empty() &&
        inflateSetDictionary(&stream_, point.window.data(),
                             static_cast<uInt>(point.window.size())) != Z_OK) {
      return Fail(SourceStatus::corrupt, point.in);
    }
    input_.Seek(from);
    phase_ = Phase::deflate;
    checked_ = false;  // the member's start was not seen: its CRC cannot be checked
    return step;
  }

  DecodeStep Decode(uint8_t* out, size_t room, CheckpointSink& sink) override {
    DecodeStep step;
    while (step.produced == 0 && room > 0) {
      switch (phase_) {
        case Phase::header: {
          const uint64_t at = input_.offset();
          DecodeStep header = ReadHeader();
          if (header.status != SourceStatus::ok) return header;
          if (sink.Wants(out_, sizeof(Checkpoint))) {
            Checkpoint point;
            point.out = out_;
            point.in = at;
            point.kind = kMemberStart;
            sink.Take(std::move(point));
          }
          break;
        }
        case Phase::deflate: {
          DecodeStep part = Inflate(out, room, sink);
          if (part.status != SourceStatus::ok) return part;
          step.produced = part.produced;
          break;
        }
        case Phase::trailer: {
          DecodeStep trailer = ReadTrailer();
          if (trailer.status != SourceStatus::ok) return trailer;
          break;
        }
        case Phase::done:
          step.status = SourceStatus::end;
          return step;
      }
    }
    return step;
  }

  uint64_t InputOffset() const override { return input_.offset(); }

 private:
  static DecodeStep Fail(SourceStatus status, uint64_t at) {
    DecodeStep step;
    step.status = status;
    step.at = at;
    return step;
  }

  // A read that gave less than was needed: the end of the file is the end of what is known.
  static DecodeStep FromRead(const SourceRead& got, uint64_t at) {
    DecodeStep step;
    step.status = got.status == SourceStatus::readFailed ? got.status : SourceStatus::incomplete;
    step.at = got.status == SourceStatus::readFailed ? got.at : at;
    step.error = got.error;
    return step;
  }

  // Copies n header bytes (or skips them when to is null); false when the file ends first.
  bool Take(uint8_t* to, size_t n) {
    while (n > 0) {
      if (input_.available() == 0 && !input_.Fill()) return false;
      const size_t piece = std::min(n, input_.available());
      if (to != nullptr) {
        std::memcpy(to, input_.data(), piece);
        to += piece;
      }
      input_.Consume(piece);
      n -= piece;
    }
    return true;
  }

  bool SkipString() {
    for (;;) {
      uint8_t byte = 0;
      if (!Take(&byte, 1)) return false;
      if (byte == 0) return true;
    }
  }

  DecodeStep Incomplete() {
    if (input_.last().status == SourceStatus::readFailed) {
      return FromRead(input_.last(), input_.offset());
    }
    return Fail(SourceStatus::incomplete, input_.offset());
  }

  DecodeStep ReadHeader() {
    const uint64_t at = input_.offset();
    uint8_t fixed[10];
    if (!Take(fixed, 1)) {
      // A member ends exactly at the end of the file: the data ends there.
      if (input_.last().status == SourceStatus::readFailed) return Incomplete();
      phase_ = Phase::done;
      return Fail(SourceStatus::end, at);
    }
    if (fixed[0] == 0 && at > 0) return TrailingZeros(at);
    if (fixed[0] != 0x1f) return Fail(SourceStatus::corrupt, at);
    if (!Take(fixed + 1, 1)) return Incomplete();
    if (fixed[1] != 0x8b) return Fail(SourceStatus::corrupt, at);
    if (!Take(fixed + 2, 8)) return Incomplete();
    if (fixed[2] != 8 || (fixed[3] & 0xe0) != 0) return Fail(SourceStatus::corrupt, at);
    const uint8_t flags = fixed[3];
    if ((flags & 4) != 0) {  // FEXTRA
      uint8_t length[2];
      if (!Take(length, 2) || !Take(nullptr, length[0] | (length[1] << 8))) return Incomplete();
    }
    if ((flags & 8) != 0 && !SkipString()) return Incomplete();      // FNAME
    if ((flags & 16) != 0 && !SkipString()) return Incomplete();     // FCOMMENT
    if ((flags & 2) != 0 && !Take(nullptr, 2)) return Incomplete();  // FHCRC
    inflateReset(&stream_);
    crc_ = crc32(0, nullptr, 0);
    memberOut_ = 0;
    checked_ = true;
    phase_ = Phase::deflate;
    return {};
  }

  // Zero bytes after the last member (a padded tape or disk image) end the data; anything
  // else there is not gzip data.
  DecodeStep TrailingZeros(uint64_t at) {
    for (;;) {
      if (input_.available() == 0 && !input_.Fill()) {
        if (input_.last().status == SourceStatus::readFailed) return Incomplete();
        phase_ = Phase::done;
        return Fail(SourceStatus::end, at);
      }
      const uint8_t* bytes = input_.data();
      const size_t n = input_.available();
      for (size_t i = 0; i < n; ++i) {
        if (bytes[i] != 0) return Fail(SourceStatus::corrupt, at);
      }
      input_.Consume(n);
    }
  }

  DecodeStep Inflate(uint8_t* out, size_t room, CheckpointSink& sink) {
    DecodeStep step;
    for (;;) {
      if (input_.available() == 0 && !input_.Fill()) return Incomplete();
      stream_.next_in = const_cast<Bytef*>(input_.data());
      stream_.avail_in = static_cast<uInt>(std::min<size_t>(input_.available(), UINT32_MAX));
      stream_.next_out = out + step.produced;
      stream_.avail_out = static_cast<uInt>(std::min<size_t>(room - step.produced, UINT32_MAX));
      const uInt before = stream_.avail_in;
      const int result = inflate(&stream_, Z_BLOCK);
      const size_t produced = (room - step.produced) - stream_.avail_out;
      input_.Consume(before - stream_.avail_in);
      if (checked_) {
        crc_ = crc32(crc_, out + step.produced, static_cast<uInt>(produced));
        memberOut_ += produced;
      }
      step.produced += produced;
      out_ += produced;
      if (result == Z_STREAM_END) {
        phase_ = Phase::trailer;
        return step;
      }
      if (result == Z_DATA_ERROR || result == Z_NEED_DICT) {
        if (step.produced > 0) {
          // The bytes before the damage are given now; the failure comes with the next call.
          return step;
        }
        return Fail(SourceStatus::corrupt, input_.offset());
      }
      if (result == Z_MEM_ERROR) return Fail(SourceStatus::tooLarge, input_.offset());
      // At a block boundary that is not the end of the stream a checkpoint can be taken.
      if ((stream_.data_type & 128) != 0 && (stream_.data_type & 64) == 0) {
        OfferCheckpoint(sink);
      }
      if (step.produced == room || (step.produced > 0 && stream_.avail_in == 0)) return step;
    }
  }

  void OfferCheckpoint(CheckpointSink& sink) {
    if (!sink.Wants(out_, sizeof(Checkpoint) + kWindowBytes)) return;
    Checkpoint point;
    point.out = out_;
    point.in = input_.offset();
    point.bits = static_cast<uint8_t>(stream_.data_type & 7);
    point.kind = kInsideStream;
    point.window.resize(kWindowBytes);
    uInt length = 0;
    if (inflateGetDictionary(&stream_, point.window.data(), &length) != Z_OK) return;
    point.window.resize(length);
    point.window.shrink_to_fit();
    sink.Take(std::move(point));
  }

  DecodeStep ReadTrailer() {
    const uint64_t at = input_.offset();
    uint8_t trailer[8];
    if (!Take(trailer, 8)) return Incomplete();
    const uint32_t crc = trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) |
                         (static_cast<uint32_t>(trailer[3]) << 24);
    const uint32_t size = trailer[4] | (trailer[5] << 8) | (trailer[6] << 16) |
                          (static_cast<uint32_t>(trailer[7]) << 24);
    if (checked_ && (crc != crc_ || size != static_cast<uint32_t>(memberOut_))) {
      return Fail(SourceStatus::corrupt, at);
    }
    phase_ = Phase::header;
    return {};
  }

  ByteSource& raw_;
  CompressedInput input_;
  z_stream stream_;
  bool ready_ = false;
  Phase phase_ = Phase::header;
  uint64_t out_ = 0;
  uLong crc_ = 0;
  uint64_t memberOut_ = 0;
  bool checked_ = false;
};

}  // namespace

std::unique_ptr<Codec> MakeGzipCodec(ByteSource& raw) {
  return std::make_unique<GzipCodec>(raw);
}
