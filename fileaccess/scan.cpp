// LF counting and line-start listing. SSE2 on every x86-64, AVX2 where the processor has it,
// memchr elsewhere.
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

// Four 32-byte lanes per round of 256 bytes, each taking the compares' -1 per LF of two
// 32-byte pieces: two instructions per 32 bytes. A lane takes at most 2 a round, so it is
// summed within 127 rounds.
__attribute__((target("avx2"))) size_t CountAvx2(const uint8_t* bytes, size_t count) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i zero = _mm256_setzero_si256();
  size_t total = 0;
  const uint8_t* p = bytes;
  const uint8_t* const end = bytes + count;
  while (end - p >= 256) {
    __m256i a = zero, b = zero, c = zero, d = zero;
    const uint8_t* const stop = p + 256 * std::min<size_t>(static_cast<size_t>(end - p) / 256, 127);
    // Written out because GCC 12 copies every lane every round from the intrinsics.
    __m256i t0, t1;
    asm("1:\n\t"
        "vpcmpeqb (%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 32(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[a], %[a]\n\t"
        "vpaddb %[t1], %[a], %[a]\n\t"
        "vpcmpeqb 64(%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 96(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[b], %[b]\n\t"
        "vpaddb %[t1], %[b], %[b]\n\t"
        "vpcmpeqb 128(%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 160(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[c], %[c]\n\t"
        "vpaddb %[t1], %[c], %[c]\n\t"
        "vpcmpeqb 192(%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 224(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[d], %[d]\n\t"
        "vpaddb %[t1], %[d], %[d]\n\t"
        "add $256, %[p]\n\t"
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
  return total + CountSse2(p, static_cast<size_t>(end - p));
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
    uint64_t mask = m0 | (m1 << 16) | (m2 << 32) | (m3 << 48);
    const uint16_t at = static_cast<uint16_t>(first + i);
    while (mask != 0) {
      out[n++] = static_cast<uint16_t>(at + __builtin_ctzll(mask));
      mask &= mask - 1;
    }
  }
  return n + ListTail(base, bytes + i, count - i, out + n);
}

__attribute__((target("avx2"))) size_t ListAvx2(const uint8_t* base, const uint8_t* bytes,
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
    uint64_t mask = lo | (hi << 32);
    const uint16_t at = static_cast<uint16_t>(first + i);
    while (mask != 0) {
      out[n++] = static_cast<uint16_t>(at + __builtin_ctzll(mask));
      mask &= mask - 1;
    }
  }
  return n + ListTail(base, bytes + i, count - i, out + n);
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

#endif

}  // namespace

size_t CountLineFeeds(const uint8_t* bytes, size_t count) {
#if QV_SCAN_X86
  return HaveAvx2() ? CountAvx2(bytes, count) : CountSse2(bytes, count);
#else
  return CountTail(bytes, count);
#endif
}

size_t ListLineStarts(const uint8_t* base, const uint8_t* bytes, size_t count, uint16_t* out) {
#if QV_SCAN_X86
  return HaveAvx2() ? ListAvx2(base, bytes, count, out) : ListSse2(base, bytes, count, out);
#else
  return ListTail(base, bytes, count, out);
#endif
}
