// LF counting, line-start listing and the run of ASCII bytes. SSE2 on every x86-64, AVX2 where
// the processor has it, memchr elsewhere; the needle search (search/needle.cpp) asks which.
#include "fileaccess/scan.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define QV_SCAN_X86 1
#endif

namespace {

size_t CountTail(const uint8_t* bytes, size_t count) {
  size_t n = 0;
  const uint8_t* end = bytes + count;
  for (const uint8_t* p = bytes; p < end; ++n) {
    p = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (p == nullptr) break;
    ++p;
  }
  return n;
}

size_t ListTail(const uint8_t* base, const uint8_t* bytes, size_t count, uint16_t* out) {
  size_t n = 0;
  const uint8_t* end = bytes + count;
  for (const uint8_t* p = bytes; p < end;) {
    p = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (p == nullptr) break;
    ++p;
    out[n++] = static_cast<uint16_t>(p - base);
  }
  return n;
}

size_t AsciiTail(const uint8_t* bytes, size_t count) {
  size_t i = 0;
  while (i < count && bytes[i] < 0x80) ++i;
  return i;
}

// Eight bytes at a time, by their high bits.
size_t AsciiPortable(const uint8_t* bytes, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if ((word & 0x8080808080808080u) != 0) break;
  }
  return i + AsciiTail(bytes + i, count - i);
}

#if QV_SCAN_X86

// Byte-wise equality counts summed in 8-bit lanes, flushed before any lane can overflow.
size_t CountSse2(const uint8_t* bytes, size_t count) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  size_t total = 0;
  size_t i = 0;
  while (i + 16 <= count) {
    __m128i lanes = _mm_setzero_si128();
    size_t rounds = 0;
    for (; rounds < 255 && i + 16 <= count; ++rounds, i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, lf));
    }
    __m128i sums = _mm_sad_epu8(lanes, zero);
    total += static_cast<size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
  return total + CountTail(bytes + i, count - i);
}

// A lane of negated counts as four 64-bit sums.
__attribute__((target("avx2"), always_inline)) inline __m256i LaneSum(__m256i lane) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_sad_epu8(_mm256_sub_epi8(zero, lane), zero);
}

// Two compares into two lanes, each lane taking the compares' -1 per LF.
// clang-format off
#define QV_COUNT_PAIR(at, lane0, lane1)                 \
  "vpcmpeqb " #at "(%[p]), %[lf], %[t0]\n\t"            \
  "vpcmpeqb " #at "+32(%[p]), %[lf], %[t1]\n\t"         \
  "vpaddb %[t0], %[" #lane0 "], %[" #lane0 "]\n\t"     \
  "vpaddb %[t1], %[" #lane1 "], %[" #lane1 "]\n\t"
// clang-format on

// Four 32-byte lanes per round of 1024 bytes, each taking the compares' -1 per LF of eight
// 32-byte pieces: two instructions per 32 bytes and three a round. A lane takes at most 8 a
// round, so it is summed within 31 rounds (a 16 KB block is 16).
__attribute__((target("avx2"))) size_t CountAvx2(const uint8_t* bytes, size_t count) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i zero = _mm256_setzero_si256();
  size_t total = 0;
  const uint8_t* p = bytes;
  const uint8_t* const end = bytes + count;
  while (end - p >= 1024) {
    __m256i a = zero, b = zero, c = zero, d = zero;
    const uint8_t* const stop =
        p + 1024 * std::min<size_t>(static_cast<size_t>(end - p) / 1024, 31);
    // Written out because GCC 12 copies every lane every round from the intrinsics.
    __m256i t0, t1;
    asm("1:\n\t"                                           //
        QV_COUNT_PAIR(0, a, b) QV_COUNT_PAIR(64, c, d)     //
        QV_COUNT_PAIR(128, a, b) QV_COUNT_PAIR(192, c, d)  //
        QV_COUNT_PAIR(256, a, b) QV_COUNT_PAIR(320, c, d)  //
        QV_COUNT_PAIR(384, a, b) QV_COUNT_PAIR(448, c, d)  //
        QV_COUNT_PAIR(512, a, b) QV_COUNT_PAIR(576, c, d)  //
        QV_COUNT_PAIR(640, a, b) QV_COUNT_PAIR(704, c, d)  //
        QV_COUNT_PAIR(768, a, b) QV_COUNT_PAIR(832, c, d)  //
        QV_COUNT_PAIR(896, a, b) QV_COUNT_PAIR(960, c, d)  //
        "add $1024, %[p]\n\t"
        "cmp %[p], %[stop]\n\t"
        "jne 1b"
        : [a] "+x"(a), [b] "+x"(b), [c] "+x"(c), [d] "+x"(d), [p] "+r"(p), [t0] "=&x"(t0),
          [t1] "=&x"(t1)
        : [lf] "x"(lf), [stop] "r"(stop)
        : "cc", "memory");
    __m256i sums = _mm256_add_epi64(_mm256_add_epi64(LaneSum(a), LaneSum(b)),
                                    _mm256_add_epi64(LaneSum(c), LaneSum(d)));
    total += static_cast<size_t>(_mm256_extract_epi64(sums, 0)) +
             static_cast<size_t>(_mm256_extract_epi64(sums, 1)) +
             static_cast<size_t>(_mm256_extract_epi64(sums, 2)) +
             static_cast<size_t>(_mm256_extract_epi64(sums, 3));
  }
#undef QV_COUNT_PAIR
  // The last 256-byte pieces (and those the line limit's search counts) a round each.
  while (end - p >= 256) {
    __m256i t0, t1, a, b;
    asm("vpcmpeqb (%[p]), %[lf], %[a]\n\t"
        "vpcmpeqb 32(%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 64(%[p]), %[lf], %[b]\n\t"
        "vpcmpeqb 96(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[a], %[a]\n\t"
        "vpaddb %[t1], %[b], %[b]\n\t"
        "vpcmpeqb 128(%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 160(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[a], %[a]\n\t"
        "vpaddb %[t1], %[b], %[b]\n\t"
        "vpcmpeqb 192(%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 224(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[a], %[a]\n\t"
        "vpaddb %[t1], %[b], %[b]"
        : [a] "=&x"(a), [b] "=&x"(b), [t0] "=&x"(t0), [t1] "=&x"(t1)
        : [lf] "x"(lf), [p] "r"(p)
        : "memory");
    const __m256i sums = _mm256_add_epi64(LaneSum(a), LaneSum(b));
    total += static_cast<size_t>(_mm256_extract_epi64(sums, 0)) +
             static_cast<size_t>(_mm256_extract_epi64(sums, 1)) +
             static_cast<size_t>(_mm256_extract_epi64(sums, 2)) +
             static_cast<size_t>(_mm256_extract_epi64(sums, 3));
    p += 256;
  }
  return total + CountSse2(p, static_cast<size_t>(end - p));
}

// The bit positions set in each byte value, in order, and how many there are: eight LF bits
// of a mask become eight line starts with one add and one store.
struct BitPositions {
  alignas(16) uint16_t at[256][8];
  uint8_t count[256];
  constexpr BitPositions() : at(), count() {
    for (int b = 0; b < 256; ++b) {
      int n = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if ((b >> bit & 1) != 0) at[b][n++] = static_cast<uint16_t>(bit);
      }
      count[b] = static_cast<uint8_t>(n);
    }
  }
};
constexpr BitPositions kBitPositions;

// Past this many LF bytes in 64, listing them eight mask bits at a time costs less than one
// at a time.
constexpr int kDenseLineFeeds = 12;

// The line starts of one 64-byte piece with LF mask mask (bits bits set), the piece's first
// start at; out has room for 64 entries.
__attribute__((always_inline)) inline size_t ListMask(uint64_t mask, int bits, uint16_t at,
                                                      uint16_t* out) {
  if (bits <= kDenseLineFeeds) {
    size_t n = 0;
    while (mask != 0) {
      out[n++] = static_cast<uint16_t>(at + __builtin_ctzll(mask));
      mask &= mask - 1;
    }
    return n;
  }
  // Each store writes eight entries of which the first count[b] are kept: the next store
  // begins after them, and no store reaches past the piece's 64 entries.
  size_t n = 0;
  for (int k = 0; k < 8; ++k) {
    const auto b = static_cast<uint8_t>(mask >> (8 * k));
    const __m128i starts =
        _mm_add_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(kBitPositions.at[b])),
                      _mm_set1_epi16(static_cast<int16_t>(at + 8 * k)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), starts);
    n += kBitPositions.count[b];
  }
  return n;
}

int PortableBits(uint64_t m) {
  m = m - ((m >> 1) & 0x5555555555555555u);
  m = (m & 0x3333333333333333u) + ((m >> 2) & 0x3333333333333333u);
  m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((m * 0x0101010101010101u) >> 56);
}

// 64 bytes at a time as one bit mask; a stretch without LF costs one test.
size_t ListSse2(const uint8_t* base, const uint8_t* bytes, size_t count, uint16_t* out) {
  const __m128i lf = _mm_set1_epi8('\n');
  size_t n = 0;
  size_t i = 0;
  const uint16_t first = static_cast<uint16_t>(bytes - base + 1);
  for (; i + 64 <= count; i += 64) {
    const uint8_t* p = bytes + i;
    uint64_t m0 = static_cast<uint32_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lf)));
    uint64_t m1 = static_cast<uint32_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), lf)));
    uint64_t m2 = static_cast<uint32_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), lf)));
    uint64_t m3 = static_cast<uint32_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), lf)));
    const uint64_t mask = m0 | (m1 << 16) | (m2 << 32) | (m3 << 48);
    if (mask != 0) {
      n += ListMask(mask, PortableBits(mask), static_cast<uint16_t>(first + i), out + n);
    }
  }
  return n + ListTail(base, bytes + i, count - i, out + n);
}

__attribute__((target("avx2,popcnt"))) size_t ListAvx2(const uint8_t* base, const uint8_t* bytes,
                                                       size_t count, uint16_t* out) {
  const __m256i lf = _mm256_set1_epi8('\n');
  size_t n = 0;
  size_t i = 0;
  const uint16_t first = static_cast<uint16_t>(bytes - base + 1);
  for (; i + 64 <= count; i += 64) {
    const uint8_t* p = bytes + i;
    uint64_t lo = static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), lf)));
    uint64_t hi = static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), lf)));
    const uint64_t mask = lo | (hi << 32);
    if (mask != 0) {
      n += ListMask(mask, __builtin_popcountll(mask), static_cast<uint16_t>(first + i), out + n);
    }
  }
  return n + ListTail(base, bytes + i, count - i, out + n);
}

// 64 bytes a round by their high bits, then the piece that holds the first such byte.
size_t AsciiSse2(const uint8_t* bytes, size_t count) {
  size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    const auto* p = reinterpret_cast<const __m128i*>(bytes + i);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                     _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; i + 16 <= count; i += 16) {
    const int high =
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
    if (high != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
  }
  return i + AsciiTail(bytes + i, count - i);
}

__attribute__((target("avx2"))) size_t AsciiAvx2(const uint8_t* bytes, size_t count) {
  size_t i = 0;
  for (; i + 128 <= count; i += 128) {
    const auto* p = reinterpret_cast<const __m256i*>(bytes + i);
    const __m256i any =
        _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(p), _mm256_loadu_si256(p + 1)),
                        _mm256_or_si256(_mm256_loadu_si256(p + 2), _mm256_loadu_si256(p + 3)));
    if (_mm256_movemask_epi8(any) != 0) break;
  }
  for (; i + 32 <= count; i += 32) {
    const int high =
        _mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i)));
    if (high != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
  }
  return i + AsciiSse2(bytes + i, count - i);
}

#endif

// The level in use, found on first use; -1 until then.
int scanLevel = -1;

int Detected() {
#if QV_SCAN_X86
  // Every processor with AVX2 has POPCNT too; both are asked for all the same.
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")
             ? static_cast<int>(ScanLevel::avx2)
             : static_cast<int>(ScanLevel::sse2);
#else
  return static_cast<int>(ScanLevel::portable);
#endif
}

int Level() {
  if (scanLevel < 0) scanLevel = Detected();
  return scanLevel;
}

[[maybe_unused]] bool HaveAvx2() {
  return Level() >= static_cast<int>(ScanLevel::avx2);
}
[[maybe_unused]] bool HaveSse2() {
  return Level() >= static_cast<int>(ScanLevel::sse2);
}

}  // namespace

ScanLevel ScanLevelInUse() {
  return static_cast<ScanLevel>(Level());
}

ScanLevel UseScanLevel(ScanLevel level) {
  scanLevel = std::min(static_cast<int>(level), Detected());
  return static_cast<ScanLevel>(scanLevel);
}

size_t CountLineFeeds(const uint8_t* bytes, size_t count) {
#if QV_SCAN_X86
  if (HaveAvx2()) return CountAvx2(bytes, count);
  if (HaveSse2()) return CountSse2(bytes, count);
#endif
  return CountTail(bytes, count);
}

size_t ListLineStarts(const uint8_t* base, const uint8_t* bytes, size_t count, uint16_t* out) {
#if QV_SCAN_X86
  if (HaveAvx2()) return ListAvx2(base, bytes, count, out);
  if (HaveSse2()) return ListSse2(base, bytes, count, out);
#endif
  return ListTail(base, bytes, count, out);
}

size_t AsciiPrefix(const uint8_t* bytes, size_t count) {
#if QV_SCAN_X86
  if (HaveAvx2()) return AsciiAvx2(bytes, count);
  if (HaveSse2()) return AsciiSse2(bytes, count);
#endif
  return AsciiPortable(bytes, count);
}
