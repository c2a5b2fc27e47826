// xz: one or more streams of blocks. A complete file ends each stream with an index of its
// blocks; read through liblzma's file information decoder it lists where every block starts, in
// the file and in the output, and a block decodes on its own. A file without a readable index
// (still being written, cut short, damaged there) or with too many blocks to list within the
// index's bound is decoded forward, stream after stream, from its start.
#include <lzma.h>

#include <algorithm>
#include <cstring>

#include "fileaccess/codec.h"

namespace {

// Marks a checkpoint that names a listed block; Restart takes any other kind as a restart from the
// beginning of the file.
constexpr uint8_t kBlock = 2;
// 1 GiB, applied alike to reading the index, to a stream decoder and to the filters of a single
// block.
constexpr uint64_t kMemoryLimit = uint64_t{1} << 30;

// One entry per block that has output, in file order, so that Restart can search by `in` and
// Decode can step to the next entry.
struct Block {
  uint64_t in = 0;   // compressed offset of the block header
  uint64_t out = 0;  // decompressed offset of its first byte
  // A block header does not name its check; the stream's flags do, and joined streams may use
  // different ones.
  lzma_check check = LZMA_CHECK_NONE;
};

class XzCodec final : public Codec {
 public:
  explicit XzCodec(ByteSource& raw) : raw_(raw), input_(raw) {}
  ~XzCodec() override { lzma_end(&stream_); }
  XzCodec(const XzCodec&) = delete;
  XzCodec& operator=(const XzCodec&) = delete;

  CodecStart Begin() override {
    CodecStart start;
    lzma_index* index = ReadIndex();
    if (index != nullptr) {
      const uint64_t size = lzma_index_uncompressed_size(index);
      // With a 24-byte Block the 64 KiB floor admits 2730 blocks (65520 bytes), while 64 MiB of
      // output admits 1 MiB of list.
      const uint64_t count = lzma_index_block_count(index);
      // The list of blocks keeps to the index's bound (1/64 of the output, 64 KiB at least).
      if (count * sizeof(Block) <= std::max<uint64_t>(size / 64, 64 * 1024)) {
        lzma_index_iter iter;
        lzma_index_iter_init(&iter, index);
        // The iterator returns true when nothing is left, hence the negation. Blocks without
        // output are passed over, so no two checkpoints share an output offset.
        while (!lzma_index_iter_next(&iter, LZMA_INDEX_ITER_NONEMPTY_BLOCK)) {
          blocks_.push_back({iter.block.compressed_file_offset, iter.block.uncompressed_file_offset,
                             iter.stream.flags->check});
        }
        start.sizeKnown = true;
        start.size = size;
      }
      lzma_index_end(index, nullptr);
    }
    if (start.sizeKnown) {
      for (const Block& block : blocks_) {
        Checkpoint point;
        point.out = block.out;
        point.in = block.in;
        point.kind = kBlock;
        start.points.push_back(std::move(point));
      }
    }
    // Without an index, with too long a list or with no block that has output, one checkpoint at
    // the start remains and Restart decodes stream by stream.
    if (start.points.empty() || start.points.front().out != 0) {
      blocks_.clear();
      start.points.insert(start.points.begin(), Checkpoint{});
    }
    return start;
  }

  DecodeStep Restart(const Checkpoint& point) override {
    out_ = point.out;
    if (point.kind == kBlock) {
      const auto found = std::lower_bound(blocks_.begin(), blocks_.end(), point.in,
                                          [](const Block& b, uint64_t in) { return b.in < in; });
      // lower_bound gives the first block at or after point.in, so only an exact match names a
      // block to start.
      if (found == blocks_.end() || found->in != point.in) return Fail(SourceStatus::corrupt, 0);
      return StartBlock(static_cast<size_t>(found - blocks_.begin()));
    }
    // Forward from the file's start, stream by stream (an empty block list means so too).
    blockMode_ = false;
    input_.Seek(0);
    return StartStream();
  }

  // The sink stays unused, because Begin has already given the restart points. A call returns with
  // the first output, even if it fills only part of the room.
  DecodeStep Decode(uint8_t* out, size_t room, CheckpointSink&) override {
    DecodeStep step;
    if (finished_) return Fail(SourceStatus::end, input_.offset());
    while (step.produced == 0) {
      if (betweenStreams_) {
        DecodeStep next = NextStream();
        if (next.status != SourceStatus::ok) return next;
        continue;
      }
      if (input_.available() == 0 && !input_.Fill()) return Incomplete();
      stream_.next_in = input_.data();
      stream_.avail_in = input_.available();
      stream_.next_out = out;
      stream_.avail_out = room;
      const size_t before = stream_.avail_in;
      const lzma_ret result = lzma_code(&stream_, LZMA_RUN);
      input_.Consume(before - stream_.avail_in);
      step.produced = room - stream_.avail_out;
      out_ += step.produced;
      if (result == LZMA_STREAM_END) {
        if (blockMode_) {
          // The last listed block ends the data. The index and footer behind it are not decoded
          // here, since ReadIndex has already gone through them.
          if (current_ + 1 >= blocks_.size()) {
            finished_ = true;
            if (step.produced > 0) return step;
            return Fail(SourceStatus::end, input_.offset());
          }
          DecodeStep next = StartBlock(current_ + 1);
          if (next.status != SourceStatus::ok) return step.produced > 0 ? step : next;
        } else {
          // Whether another stream follows is known only after NextStream has looked past the
          // padding, so any output in hand is returned first.
          betweenStreams_ = true;
        }
        continue;
      }
      if (result == LZMA_OK || result == LZMA_NO_CHECK || result == LZMA_UNSUPPORTED_CHECK ||
          result == LZMA_GET_CHECK) {
        // None of these codes is a failure: without output the loop feeds more input, with output
        // its condition ends it.
        continue;
      }
      if (step.produced > 0) return step;  // the failure comes with the next call
      if (result == LZMA_BUF_ERROR) return Incomplete();
      if (result == LZMA_MEM_ERROR || result == LZMA_MEMLIMIT_ERROR) {
        return Fail(SourceStatus::tooLarge, input_.offset());
      }
      return Fail(SourceStatus::corrupt, input_.offset());
    }
    return step;
  }

  size_t IndexBytes() const override { return blocks_.capacity() * sizeof(Block); }

  uint64_t InputOffset() const override { return input_.offset(); }

 private:
  static DecodeStep Fail(SourceStatus status, uint64_t at) {
    DecodeStep step;
    step.status = status;
    step.at = at;
    return step;
  }

  // Fill returns false both at the end of the file and on a failed read. input_.last() tells them
  // apart, and a failed read keeps its own place and error.
  DecodeStep Incomplete() {
    const SourceRead& last = input_.last();
    DecodeStep step = Fail(SourceStatus::incomplete, input_.offset());
    if (last.status == SourceStatus::readFailed) {
      step.status = last.status;
      step.at = last.at;
      step.error = last.error;
    }
    if (finished_) step.status = SourceStatus::end;
    return step;
  }

  // The combined index of every stream, or null when the file has none that reads.
  lzma_index* ReadIndex() {
    const SourceExtent extent = raw_.Extent();
    lzma_index* index = nullptr;
    lzma_stream info = LZMA_STREAM_INIT;
    // The decoder needs the file size because it finds the footers and indexes from the end
    // backwards, asking for seeks as it goes.
    if (lzma_file_info_decoder(&info, &index, kMemoryLimit, extent.known) != LZMA_OK) {
      lzma_end(&info);
      return nullptr;
    }
    // A separate reader, so that this search leaves the position of input_ alone.
    CompressedInput input(raw_);
    input.Seek(0);
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK) {
      // Leaving here keeps result at LZMA_OK, which the test after the loop treats as no index.
      if (input.available() == 0 && !input.Fill()) break;
      info.next_in = input.data();
      info.avail_in = input.available();
      result = lzma_code(&info, LZMA_RUN);
      // With 1000 bytes available and 200 left over, 800 are consumed. This comes before a seek,
      // which moves the reader elsewhere.
      input.Consume(input.available() - info.avail_in);
      if (result == LZMA_SEEK_NEEDED) {
        input.Seek(info.seek_pos);
        result = LZMA_OK;
      }
    }
    lzma_end(&info);
    if (result != LZMA_STREAM_END) {
      if (index != nullptr) lzma_index_end(index, nullptr);
      return nullptr;
    }
    return index;
  }

  // Reads the block header straight from raw_, sets up the decoder from it, then places input_ on
  // the data behind it. The mode flags are set first, so they also hold when a read fails.
  DecodeStep StartBlock(size_t which) {
    blockMode_ = true;
    betweenStreams_ = false;
    finished_ = false;
    current_ = which;
    const Block& block = blocks_[which];
    uint8_t header[LZMA_BLOCK_HEADER_SIZE_MAX];
    SourceRead got = raw_.Read(block.in, header, 1);
    if (got.bytes != 1) return FromRead(got, block.in);
    // A zero here marks the start of an index, not a block header.
    if (header[0] == 0) return Fail(SourceStatus::corrupt, block.in);
    // The first byte gives the header's whole size: 2 stands for 12 bytes, so 11 more are read.
    const uint32_t size = lzma_block_header_size_decode(header[0]);
    got = raw_.Read(block.in + 1, header + 1, size - 1);
    if (got.bytes != size - 1) return FromRead(got, block.in);
    lzma_filter filters[LZMA_FILTERS_MAX + 1];
    std::memset(&block_, 0, sizeof block_);
    block_.version = 1;
    block_.header_size = size;
    block_.check = block.check;
    block_.filters = filters;
    if (lzma_block_header_decode(&block_, nullptr, header) != LZMA_OK) {
      return Fail(SourceStatus::corrupt, block.in);
    }
    // lzma_block_decoder takes no memory limit, so the need is compared beforehand.
    const bool fits = lzma_raw_decoder_memusage(filters) <= kMemoryLimit;
    const lzma_ret result = fits ? lzma_block_decoder(&stream_, &block_) : LZMA_MEMLIMIT_ERROR;
    // Decoding the header allocated the filter options; they are released whether or not the
    // decoder started.
    lzma_filters_free(filters, nullptr);
    if (result != LZMA_OK) {
      return Fail(result == LZMA_MEMLIMIT_ERROR || result == LZMA_MEM_ERROR ? SourceStatus::tooLarge
                                                                            : SourceStatus::corrupt,
                  block.in);
    }
    out_ = block.out;
    input_.Seek(block.in + size);
    return {};
  }

  static DecodeStep FromRead(const SourceRead& got, uint64_t at) {
    DecodeStep step = Fail(SourceStatus::incomplete, at);
    if (got.status == SourceStatus::readFailed) {
      step.status = got.status;
      step.at = got.at;
      step.error = got.error;
    }
    return step;
  }

  DecodeStep StartStream() {
    betweenStreams_ = false;
    finished_ = false;
    // Without the flag for concatenated streams the decoder stops at each stream's end, which is
    // what hands control to NextStream.
    const lzma_ret result = lzma_stream_decoder(&stream_, kMemoryLimit, 0);
    if (result != LZMA_OK) return Fail(SourceStatus::tooLarge, input_.offset());
    return {};
  }

  // After a stream's footer: zero padding, then another stream or the end of the file.
  DecodeStep NextStream() {
    for (;;) {
      if (input_.available() == 0 && !input_.Fill()) {
        if (input_.last().status == SourceStatus::readFailed) return Incomplete();
        finished_ = true;
        return Fail(SourceStatus::end, input_.offset());
      }
      // A nonzero byte is left unconsumed, since it belongs to the next stream's header.
      if (input_.data()[0] != 0) break;
      input_.Consume(1);
    }
    return StartStream();
  }

  ByteSource& raw_;
  CompressedInput input_;
  // This initial value lets the destructor call lzma_end even if no decoder was ever started.
  lzma_stream stream_ = LZMA_STREAM_INIT;
  // A member because liblzma holds on to its address while the block is being decoded.
  lzma_block block_{};
  std::vector<Block> blocks_;
  size_t current_ = 0;
  bool blockMode_ = false;
  bool betweenStreams_ = false;
  bool finished_ = false;  // the data ended where it should
  uint64_t out_ = 0;
};

}  // namespace

std::unique_ptr<Codec> MakeXzCodec(ByteSource& raw) {
  return std::make_unique<XzCodec>(raw);
}
