// zstd: frames one after another (skippable ones among them), each decoded on its own. A frame
// that ends is a place to restart from, so a file written in many frames (by a parallel
// compressor, or in the seekable format) is read from the nearest frame, and a file of one
// frame forward from its start.
#include <zstd.h>
#include <zstd_errors.h>

#include "fileaccess/codec.h"

namespace {

constexpr uint8_t kFrameStart = 3;

class ZstdCodec final : public Codec {
 public:
  explicit ZstdCodec(ByteSource& raw) : input_(raw), context_(ZSTD_createDCtx()) {}
  ~ZstdCodec() override { ZSTD_freeDCtx(context_); }
  ZstdCodec(const ZstdCodec&) = delete;
  ZstdCodec& operator=(const ZstdCodec&) = delete;

  CodecStart Begin() override {
    CodecStart start;
    start.points.push_back(Checkpoint{});
    if (context_ == nullptr) start.status = SourceStatus::tooLarge;
    return start;
  }

  DecodeStep Restart(const Checkpoint& point) override {
    if (context_ == nullptr) return Fail(SourceStatus::tooLarge, 0);
    ZSTD_DCtx_reset(context_, ZSTD_reset_session_only);
    input_.Seek(point.in);
    out_ = point.out;
    inFrame_ = false;
    failed_ = false;
    return {};
  }

  DecodeStep Decode(uint8_t* out, size_t room, CheckpointSink& sink) override {
    DecodeStep step;
    if (failed_) return Fail(failedStatus_, failedAt_);
    while (step.produced == 0) {
      if (input_.available() == 0 && !input_.Fill()) {
        const SourceRead& last = input_.last();
        if (last.status == SourceStatus::readFailed) {
          step.status = last.status;
          step.at = last.at;
          step.error = last.error;
          return step;
        }
        // Between frames the data may end; inside one it is cut short.
        return Fail(inFrame_ ? SourceStatus::incomplete : SourceStatus::end, input_.offset());
      }
      ZSTD_inBuffer in{input_.data(), input_.available(), 0};
      ZSTD_outBuffer output{out, room, 0};
      const size_t result = ZSTD_decompressStream(context_, &output, &in);
      input_.Consume(in.pos);
      step.produced = output.pos;
      out_ += output.pos;
      if (ZSTD_isError(result)) {
        const ZSTD_ErrorCode code = ZSTD_getErrorCode(result);
        const SourceStatus status =
            code == ZSTD_error_frameParameter_windowTooLarge || code == ZSTD_error_memory_allocation
                ? SourceStatus::tooLarge
                : SourceStatus::corrupt;
        if (step.produced > 0) {
          // The bytes before the damage are given now; the failure with the next call.
          failed_ = true;
          failedStatus_ = status;
          failedAt_ = input_.offset();
          return step;
        }
        return Fail(status, input_.offset());
      }
      inFrame_ = result != 0;
      if (result == 0 && sink.Wants(out_, sizeof(Checkpoint))) {
        Checkpoint point;
        point.out = out_;
        point.in = input_.offset();
        point.kind = kFrameStart;
        sink.Take(std::move(point));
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

  CompressedInput input_;
  ZSTD_DCtx* context_;
  uint64_t out_ = 0;
  bool inFrame_ = false;
  bool failed_ = false;
  SourceStatus failedStatus_ = SourceStatus::corrupt;
  uint64_t failedAt_ = 0;
};

}  // namespace

std::unique_ptr<Codec> MakeZstdCodec(ByteSource& raw) {
  return std::make_unique<ZstdCodec>(raw);
}
