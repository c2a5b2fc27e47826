// The line index: per-block LF counts with sparse running totals.
#include "fileaccess/lineindex.h"

#include <algorithm>

namespace {

uint64_t Stride(const LineIndex& index) {
  return uint64_t{1} << index.strideShift;
}

}  // namespace

bool ReserveLineIndex(LineIndex& index, uint64_t blocks) {
  LineIndex& x = index;
  x.blocks = 0;
  x.total = 0;
  x.strideShift = 0;
  std::fill_n(x.checkpoints, kIndexCheckpoints, uint64_t{0});
  // The stride fits every block there is room for: more than reserved may be counted.
  const auto fitStride = [&x] {
    while ((x.capacity >> x.strideShift) >= kIndexCheckpoints) ++x.strideShift;
  };
  if (blocks <= x.capacity && x.counts != nullptr) {
    fitStride();
    return true;
  }
  FreeLineIndex(index);
  if (blocks > SIZE_MAX / sizeof(uint16_t) / 2) return false;
  // At least one block, so an empty document has an index too.
  const uint64_t room = std::max<uint64_t>(blocks, 1);
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(room) * sizeof(uint16_t));
  if (handle == nullptr) return false;
  void* memory = GlobalLock(handle);
  if (memory == nullptr) {
    GlobalFree(handle);
    return false;
  }
  x.countsHandle = handle;
  x.counts = static_cast<uint16_t*>(memory);
  x.capacity = room;
  fitStride();
  return true;
}

void FreeLineIndex(LineIndex& index) {
  LineIndex& x = index;
  if (x.countsHandle != nullptr) {
    GlobalUnlock(x.countsHandle);
    GlobalFree(x.countsHandle);
  }
  x.countsHandle = nullptr;
  x.counts = nullptr;
  x.capacity = 0;
  x.blocks = 0;
  x.total = 0;
}

namespace {

// Twice the room, the counts kept; and a stride twice as long once the running totals would
// run out (every other total is the one the longer stride keeps).
bool Grow(LineIndex& index) {
  LineIndex& x = index;
  const uint64_t room = std::max<uint64_t>(x.capacity * 2, 1024);
  if (room > SIZE_MAX / sizeof(uint16_t) / 2) return false;
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(room) * sizeof(uint16_t));
  if (handle == nullptr) return false;
  auto* counts = static_cast<uint16_t*>(GlobalLock(handle));
  if (counts == nullptr) {
    GlobalFree(handle);
    return false;
  }
  if (x.blocks > 0) std::copy_n(x.counts, x.blocks, counts);
  if (x.countsHandle != nullptr) {
    GlobalUnlock(x.countsHandle);
    GlobalFree(x.countsHandle);
  }
  x.countsHandle = handle;
  x.counts = counts;
  x.capacity = room;
  while ((room >> x.strideShift) >= kIndexCheckpoints) {
    for (uint32_t c = 0; c < kIndexCheckpoints / 2; ++c) x.checkpoints[c] = x.checkpoints[2 * c];
    std::fill(x.checkpoints + kIndexCheckpoints / 2, x.checkpoints + kIndexCheckpoints, 0);
    ++x.strideShift;
  }
  return true;
}

}  // namespace

bool AppendBlockCount(LineIndex& index, uint16_t lineFeeds) {
  LineIndex& x = index;
  if (x.blocks >= x.capacity && !Grow(index)) return false;
  if ((x.blocks & (Stride(index) - 1)) == 0) {
    const uint64_t c = x.blocks >> x.strideShift;
    if (c < kIndexCheckpoints) x.checkpoints[c] = x.total;
  }
  x.counts[x.blocks++] = lineFeeds;
  x.total += lineFeeds;
  return true;
}

uint64_t LineFeedsBefore(const LineIndex& index, uint64_t k) {
  const LineIndex& x = index;
  if (k >= x.blocks) return x.total;
  const uint64_t c = k >> x.strideShift;
  uint64_t sum = x.checkpoints[c];
  for (uint64_t j = c << x.strideShift; j < k; ++j) sum += x.counts[j];
  return sum;
}

uint64_t BlockOfLineFeed(const LineIndex& index, uint64_t n) {
  const LineIndex& x = index;
  if (n == 0) return 0;
  if (n > x.total) return x.blocks;
  // The last stride whose running total lies below n holds the n-th LF.
  const uint64_t used = ((x.blocks - 1) >> x.strideShift) + 1;
  const uint64_t* end = x.checkpoints + used;
  const uint64_t* at = std::lower_bound(x.checkpoints, end, n);
  const uint64_t c = static_cast<uint64_t>(at - x.checkpoints) - 1;
  uint64_t sum = x.checkpoints[c];
  for (uint64_t j = c << x.strideShift; j < x.blocks; ++j) {
    sum += x.counts[j];
    if (sum >= n) return j;
  }
  return x.blocks;
}
