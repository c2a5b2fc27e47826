// The decompressing source on any bytes: it never crashes, hangs or reads outside its buffers,
// and a read at any offset gives the same bytes the forward pass gave there, whether the data
// is whole, cut or damaged. The input is the compressed file itself; its format is the one its
// first bytes announce.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fileaccess/compressed.h"

namespace {

// The input as a file's bytes.
class MemorySource final : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  SourceRead Read(uint64_t offset, uint8_t* dest, size_t count) override {
    SourceRead got;
    if (offset < size_) {
      got.bytes = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
      std::memcpy(dest, data_ + offset, got.bytes);
    }
    if (got.bytes < count) got.status = SourceStatus::end;
    return got;
  }
  SourceExtent Extent() override { return {size_, false}; }

 private:
  const uint8_t* data_;
  size_t size_;
};

// Output looked at: a tiny input can stand for gigabytes.
constexpr size_t kMostOutput = size_t{4} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySource raw(data, size);
  const Compression format = DetectCompression(data, size);
  if (format == Compression::none) return 0;
  // A small index bound, so that thinning happens too.
  CompressedSource source(raw, format, 4096);
  std::vector<uint8_t> all(kMostOutput);
  size_t done = 0;
  while (done < all.size()) {
    const SourceRead got =
        source.Read(done, all.data() + done, std::min<size_t>(all.size() - done, 100000));
    done += got.bytes;
    if (got.status != SourceStatus::ok) break;
  }
  // Reads at places drawn from the input, backward and forward, agree with the forward pass.
  std::vector<uint8_t> piece(70000);
  for (size_t i = 0; i + 4 <= std::min<size_t>(size, 64); i += 4) {
    uint32_t word = 0;
    std::memcpy(&word, data + i, 4);
    const uint64_t at = done == 0 ? 0 : word % (done + 1);
    const size_t want = std::min<size_t>(1 + (word >> 16) % piece.size(), done - at);
    const SourceRead got = source.Read(at, piece.data(), want);
    if (got.bytes > want) __builtin_trap();
    if (std::memcmp(piece.data(), all.data() + at, got.bytes) != 0) __builtin_trap();
    if (got.bytes < want && got.status == SourceStatus::ok) __builtin_trap();
  }
  return 0;
}
