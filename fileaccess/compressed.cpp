// The decompressed bytes of a compressed file at any offset: chunks of 64 KiB decoded from the
// nearest checkpoint, the last few kept, and checkpoints collected as decoding passes new
// ground.
#include "fileaccess/compressed.h"

#include <algorithm>
#include <cstring>

namespace {

// 4 MiB of output between two progress calls.
constexpr uint64_t kProgressEvery = uint64_t{4} << 20;

// Returns null for Compression::none, which the constructor turns into a source that has already
// ended as corrupt.
std::unique_ptr<Codec> MakeCodec(ByteSource& raw, Compression format) {
  switch (format) {
    case Compression::gzip:
      return MakeGzipCodec(raw);
    case Compression::xz:
      return MakeXzCodec(raw);
    case Compression::zstd:
      return MakeZstdCodec(raw);
    case Compression::none:
      break;
  }
  return nullptr;
}

}  // namespace

CompressedSource::CompressedSource(ByteSource& raw, Compression format, size_t maxIndexBytes)
    : format_(format), codec_(MakeCodec(raw, format)), maxIndexBytes_(maxIndexBytes) {
  // Full size from the outset, because codecs write straight into this buffer.
  pending_.bytes.resize(kChunkBytes);
  if (codec_ == nullptr) {
    failure_.status = SourceStatus::corrupt;
    ended_ = true;
    return;
  }
  CodecStart start = codec_->Begin();
  points_ = std::move(start.points);
  for (const Checkpoint& point : points_) pointBytes_ += point.Cost();
  sizeStated_ = start.sizeKnown;
  statedSize_ = start.size;
  if (start.status != SourceStatus::ok) {
    failure_.status = start.status;
    failure_.at = start.at;
    ended_ = true;
  }
}

CompressedSource::~CompressedSource() = default;

// The codec's own block list counts too, so both share the limits tested in Wants and Take.
size_t CompressedSource::IndexBytes() const {
  return pointBytes_ + (codec_ != nullptr ? codec_->IndexBytes() : 0);
}

std::vector<uint64_t> CompressedSource::CheckpointOffsets() const {
  std::vector<uint64_t> offsets;
  for (const Checkpoint& point : points_) offsets.push_back(point.out);
  return offsets;
}

// Estimates the bytes to decode before the offset's chunk begins. For offset 1000000 the chunk
// starts at 983040; a checkpoint at 500000 gives 483040, a decoder standing at 900000 gives 83040.
uint64_t CompressedSource::DecodeDistance(uint64_t offset) const {
  if ((ended_ && offset >= frontier_) || points_.empty()) return 0;
  const uint64_t index = offset / kChunkBytes;
  for (const Chunk& chunk : cache_) {
    if (chunk.index == index) return 0;
  }
  if (positioned_ && pending_.index == index && offset % kChunkBytes >= pendingFrom_) return 0;
  const uint64_t target = index * kChunkBytes;
  const auto after = std::upper_bound(points_.begin(), points_.end(), target,
                                      [](uint64_t at, const Checkpoint& p) { return at < p.out; });
  // Stepping back is valid because the first checkpoint lies at output 0 and Thin keeps it.
  uint64_t from = (after - 1)->out;
  if (positioned_ && position_ <= target && position_ > from) from = position_;
  return target - from;
}

SourceExtent CompressedSource::Extent() {
  if (ended_) return {frontier_, true};
  // The stated size can be passed by what was really decoded, so the larger one counts until the
  // end is reached.
  if (sizeStated_) return {std::max(statedSize_, frontier_), true};
  return {frontier_, false};
}

// A new checkpoint must lie beyond the last, which keeps points_ sorted for the binary searches.
// With 1000 bytes held and a cost of 33000, it must also lie at 2176000 (34000 * 64) or later.
bool CompressedSource::Wants(uint64_t out, size_t cost) {
  if (points_.empty() || out <= points_.back().out) return false;
  if (out - points_.back().out < spacing_) return false;
  // The index stays within 1/64 of what has been decoded.
  if ((IndexBytes() + cost) * 64 > out) return false;
  return true;
}

void CompressedSource::Take(Checkpoint point) {
  pointBytes_ += point.Cost();
  points_.push_back(std::move(point));
  if (IndexBytes() > maxIndexBytes_) Thin();
}

// Every other checkpoint goes (the first stays), and the spacing doubles to match.
void CompressedSource::Thin() {
  // Of five checkpoints, 0, 2 and 4 move to places 0, 1 and 2, still in order.
  size_t kept = 0;
  pointBytes_ = 0;
  for (size_t i = 0; i < points_.size(); i += 2) {
    // The first element stays put; moving it onto itself could empty its window.
    if (kept != i) points_[kept] = std::move(points_[i]);
    pointBytes_ += points_[kept].Cost();
    ++kept;
  }
  points_.resize(kept);
  points_.shrink_to_fit();
  spacing_ *= 2;
}

// Reuses the slot that already holds this chunk, so a longer copy replaces a shorter one and no
// duplicate arises; otherwise the least recently used slot gives way.
void CompressedSource::Keep() {
  Chunk* slot = &cache_[0];
  for (Chunk& chunk : cache_) {
    if (chunk.index == pending_.index) {
      slot = &chunk;
      break;
    }
    if (chunk.used < slot->used) slot = &chunk;
  }
  if (slot->bytes.size() != kChunkBytes) slot->bytes.resize(kChunkBytes);
  std::memcpy(slot->bytes.data(), pending_.bytes.data(), pending_.length);
  slot->index = pending_.index;
  slot->length = pending_.length;
  slot->used = ++clock_;
}

// Decodes until the pending chunk is the given one, as far as the data goes.
SourceRead CompressedSource::DecodeTo(uint64_t chunk) {
  SourceRead result;
  const uint64_t target = chunk * kChunkBytes;
  // The last checkpoint at or before the chunk; the decoder's own place when that is nearer.
  const auto after = std::upper_bound(points_.begin(), points_.end(), target,
                                      [](uint64_t at, const Checkpoint& p) { return at < p.out; });
  // This reference is good only until the first Decode: the codec may call Take, which can
  // reallocate or thin points_.
  const Checkpoint& from = *(after - 1);
  // Going on from where the decoder stands reaches the chunk from its start, or it is the
  // chunk being filled.
  const bool goOn = positioned_ && position_ >= from.out &&
                    (position_ <= target || (pending_.index == chunk && pendingFrom_ == 0));
  // For chunk 3 (from 196608) a decoder at 150000 goes on past a checkpoint at 131072, but one at
  // 180000 is nearer and forces a restart.
  if (!goOn) {
    DecodeStep step = codec_->Restart(from);
    if (step.status != SourceStatus::ok) {
      positioned_ = false;
      result.status = step.status;
      result.at = step.at;
      result.error = step.error;
      // These failures are final, so the data now ends at the checkpoint. Other failures leave
      // ended_ alone and a later read may try again.
      if (step.status == SourceStatus::corrupt || step.status == SourceStatus::tooLarge) {
        ended_ = true;
        frontier_ = from.out;
        failure_ = result;
      }
      return result;
    }
    positioned_ = true;
    position_ = from.out;
    // A checkpoint may lie inside a chunk: 100000 gives index 1 and length 34464. The bytes before
    // that are absent from the buffer, which pendingFrom_ records.
    pending_.index = position_ / kChunkBytes;
    pending_.length = position_ % kChunkBytes;
    pendingFrom_ = pending_.length;
  }
  uint64_t sinceProgress = 0;
  for (;;) {
    if (pending_.index == chunk && pending_.length == kChunkBytes) return result;
    if (pending_.length == kChunkBytes) {
      // Only a chunk filled from its first byte goes to the cache, as a cached Chunk has no record
      // of a missing front.
      if (pendingFrom_ == 0) Keep();
      pending_.index += 1;
      pending_.length = 0;
      pendingFrom_ = 0;
    }
    // Never zero, since a full chunk was either returned or replaced just above.
    const size_t room = kChunkBytes - pending_.length;
    DecodeStep step = codec_->Decode(pending_.bytes.data() + pending_.length, room, *this);
    pending_.length += step.produced;
    position_ += step.produced;
    // Equality counts as well, because input can advance without giving output.
    if (position_ >= frontier_) {
      frontier_ = position_;
      inputFrontier_ = codec_->InputOffset();
    }
    sinceProgress += step.produced;
    if (step.status != SourceStatus::ok) {
      result.status = step.status;
      result.at = step.at;
      result.error = step.error;
      if (step.status == SourceStatus::end || step.status == SourceStatus::corrupt ||
          step.status == SourceStatus::tooLarge) {
        // The data ends here for good.
        ended_ = true;
        frontier_ = position_;
        if (step.status != SourceStatus::end) failure_ = result;
        if (pendingFrom_ == 0) Keep();
      }
      // After a failed read the next call restarts from a checkpoint instead of going on with this
      // decoder state.
      if (step.status == SourceStatus::readFailed) positioned_ = false;
      return result;
    }
    // Not asked within the wanted chunk. Cancelling leaves positioned_ set, so a later read can go
    // on from here.
    if (sinceProgress >= kProgressEvery && pending_.index != chunk) {
      sinceProgress = 0;
      if (progress_ && !progress_(position_)) {
        result.status = SourceStatus::cancelled;
        return result;
      }
    }
  }
}

const CompressedSource::Chunk* CompressedSource::ChunkAt(uint64_t offset, SourceRead* status) {
  // Tries the cache, then the pending chunk, then decoding. A returned pointer is good only until
  // the next call, which may refill that buffer.
  const uint64_t index = offset / kChunkBytes;
  // A failure found since may have ended the data before chunks kept earlier.
  if (ended_ && offset >= frontier_) {
    *status = failure_;
    if (status->status == SourceStatus::ok) status->status = SourceStatus::end;
    return nullptr;
  }
  for (Chunk& chunk : cache_) {
    if (chunk.index == index && offset % kChunkBytes < chunk.length) {
      chunk.used = ++clock_;
      return &chunk;
    }
  }
  if (positioned_ && pending_.index == index && offset % kChunkBytes >= pendingFrom_ &&
      offset % kChunkBytes < pending_.length) {
    return &pending_;
  }
  *status = DecodeTo(index);
  // The byte's presence decides, not the status: if the data ends 500 bytes into the chunk, byte
  // 400 is still served.
  if (!positioned_ || pending_.index != index || offset % kChunkBytes >= pending_.length ||
      offset % kChunkBytes < pendingFrom_) {
    if (status->status == SourceStatus::ok) status->status = SourceStatus::end;
    return nullptr;
  }
  return &pending_;
}

// Copies chunk by chunk: 1000 bytes from 65000 are 536 of the first chunk and 464 of the second.
// On failure the bytes already copied stay counted beside the status.
SourceRead CompressedSource::Read(uint64_t offset, uint8_t* dest, size_t count) {
  SourceRead result;
  while (result.bytes < count) {
    SourceRead status;
    const uint64_t at = offset + result.bytes;
    const Chunk* chunk = ChunkAt(at, &status);
    if (chunk == nullptr) {
      result.status = status.status;
      result.at = status.at;
      result.error = status.error;
      break;
    }
    const size_t from = static_cast<size_t>(at % kChunkBytes);
    const size_t piece = std::min(count - result.bytes, chunk->length - from);
    std::memcpy(dest + result.bytes, chunk->bytes.data() + from, piece);
    result.bytes += piece;
  }
  return result;
}

std::unique_ptr<CompressedSource> OpenCompressed(ByteSource& raw) {
  uint8_t magic[6] = {};
  const SourceRead got = raw.Read(0, magic, sizeof magic);
  // Passing got.bytes keeps the zero filling of a shorter file from counting as content.
  const Compression format = DetectCompression(magic, got.bytes);
  if (format == Compression::none) return nullptr;
  return std::make_unique<CompressedSource>(raw, format);
}

bool CompressedInput::Fill() {
  if (available() > 0) return true;
  // The old buffer is used up, so its whole length is added. After an empty read end_ is 0 and the
  // next call tries the same place again.
  start_ += end_;
  next_ = 0;
  end_ = 0;
  last_ = raw_.Read(start_, buffer_.data(), buffer_.size());
  end_ = last_.bytes;
  return end_ > 0;
}
