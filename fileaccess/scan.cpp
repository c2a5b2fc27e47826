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

uint8_t Fold(uint8_t b) {
  return static_cast<uint8_t>(b - (static_cast<uint8_t>(b - 'a') < 26 ? 0x20 : 0));
}

// How often a byte turns up in text and in binary files, roughly: the needle bytes with the
// lowest scores are the ones the scan looks for, so that few places need a full comparison.
constexpr int ScoreOf(int b) {
  if (b == ' ' || b == 'e' || b == 't' || b == 'a' || b == 'o') return 250;
  if (b == '\n' || b == 0 || b == 'i' || b == 'n' || b == 's' || b == 'r' || b == 'h') return 240;
  if (b == 'j' || b == 'q' || b == 'x' || b == 'z' || b == 'k' || b == 'v') return 150;
  if (b >= 'a' && b <= 'z') return 220;
  if ((b >= '0' && b <= '9') || b == '\r' || b == '\t' || b == 0xFF || b == '.' || b == ',') {
    return 200;
  }
  if (b >= 'A' && b <= 'Z') return 100;
  if (b >= 0x20 && b < 0x7F) return 120;
  return 80;
}

struct ScoreTable {
  uint8_t score[256];
  constexpr ScoreTable() : score() {
    for (int b = 0; b < 256; ++b) score[b] = static_cast<uint8_t>(ScoreOf(b));
  }
};
constexpr ScoreTable kScores;

// A needle byte the scan looks for: its index, and the mask that makes the haystack byte
// compare equal in both cases when folding a letter (b | 0x20 == key | 0x20).
struct Key {
  size_t index = 0;
  uint8_t wanted = 0;
  uint8_t mask = 0;
  int score = 1 << 30;
};

Key KeyAt(const uint8_t* needle, size_t i, bool fold) {
  Key key;
  const uint8_t b = needle[i];
  const bool letter = fold && b >= 'A' && b <= 'Z';
  key.index = i;
  key.mask = letter ? 0x20 : 0;
  key.wanted = static_cast<uint8_t>(b | key.mask);
  key.score = kScores.score[key.wanted];
  return key;
}

// The rarest needle byte, and the next rarest of another value (score stays high when there
// is none).
struct Keys {
  Key first;
  Key second;
};

// One pass over scores alone: a score belongs to a byte value, so a key displaced from first
// place is of another value than its successor and at least as rare as the second so far.
Keys ChooseKeys(const uint8_t* needle, size_t n, bool fold) {
  size_t first = 0;
  size_t second = n;
  int firstScore = 1 << 30;
  int secondScore = 1 << 30;
  uint8_t firstWanted = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = needle[i];
    const uint8_t wanted =
        fold ? static_cast<uint8_t>(b | (static_cast<uint8_t>(b - 'A') < 26 ? 0x20 : 0)) : b;
    const int score = kScores.score[wanted];
    if (score < firstScore) {
      second = first;
      secondScore = firstScore;
      first = i;
      firstScore = score;
      firstWanted = wanted;
    } else if (score < secondScore && wanted != firstWanted) {
      second = i;
      secondScore = score;
    }
  }
  Keys keys;
  keys.first = KeyAt(needle, first, fold);
  if (secondScore < (1 << 30)) keys.second = KeyAt(needle, second, fold);
  return keys;
}

bool MatchesAt(const uint8_t* at, const uint8_t* needle, size_t n, bool fold) {
  if (!fold) return std::memcmp(at, needle, n) == 0;
  for (size_t i = 0; i < n; ++i) {
    if (Fold(at[i]) != needle[i]) return false;
  }
  return true;
}

// Candidates are the needle's starts s in [0, last]; the key byte of s is bytes[s + key].
// Scans one byte at a time over the starts [from, to] (forward ascending, backward descending).
const uint8_t* FindPlain(const uint8_t* bytes, size_t from, size_t to, const uint8_t* needle,
                         size_t n, bool fold, const Key& key, bool backward) {
  if (from > to) return nullptr;
  for (size_t i = 0; i <= to - from; ++i) {
    const size_t s = backward ? to - i : from + i;
    if ((bytes[s + key.index] | key.mask) == key.wanted && MatchesAt(bytes + s, needle, n, fold)) {
      return bytes + s;
    }
  }
  return nullptr;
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

// Four 32-byte lanes per round of 512 bytes, each taking the compares' -1 per LF of four
// 32-byte pieces: two instructions per 32 bytes. A lane takes at most 4 a round, so it is
// summed within 63 rounds.
__attribute__((target("avx2"))) size_t CountAvx2(const uint8_t* bytes, size_t count) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i zero = _mm256_setzero_si256();
  size_t total = 0;
  const uint8_t* p = bytes;
  const uint8_t* const end = bytes + count;
  while (end - p >= 512) {
    __m256i a = zero, b = zero, c = zero, d = zero;
    const uint8_t* const stop = p + 512 * std::min<size_t>(static_cast<size_t>(end - p) / 512, 63);
    // Written out because GCC 12 copies every lane every round from the intrinsics.
    __m256i t0, t1;
    asm("1:\n\t"
        "vpcmpeqb (%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 32(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[a], %[a]\n\t"
        "vpaddb %[t1], %[b], %[b]\n\t"
        "vpcmpeqb 64(%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 96(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[c], %[c]\n\t"
        "vpaddb %[t1], %[d], %[d]\n\t"
        "vpcmpeqb 128(%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 160(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[a], %[a]\n\t"
        "vpaddb %[t1], %[b], %[b]\n\t"
        "vpcmpeqb 192(%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 224(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[c], %[c]\n\t"
        "vpaddb %[t1], %[d], %[d]\n\t"
        "vpcmpeqb 256(%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 288(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[a], %[a]\n\t"
        "vpaddb %[t1], %[b], %[b]\n\t"
        "vpcmpeqb 320(%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 352(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[c], %[c]\n\t"
        "vpaddb %[t1], %[d], %[d]\n\t"
        "vpcmpeqb 384(%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 416(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[a], %[a]\n\t"
        "vpaddb %[t1], %[b], %[b]\n\t"
        "vpcmpeqb 448(%[p]), %[lf], %[t0]\n\t"
        "vpcmpeqb 480(%[p]), %[lf], %[t1]\n\t"
        "vpaddb %[t0], %[c], %[c]\n\t"
        "vpaddb %[t1], %[d], %[d]\n\t"
        "add $512, %[p]\n\t"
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
  // A last 256 bytes (and the 256-byte pieces the line limit's search counts) in one round.
  if (end - p >= 256) {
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

// The key bytes tested for 32 starts at once, 128 or 256 starts a round; a round without a
// candidate costs one compare per key and 32 bytes, and one OR to gather them.
template <bool kFold>
__attribute__((target("avx2"), always_inline)) inline __m256i KeyHits(const uint8_t* at,
                                                                      __m256i wanted,
                                                                      __m256i mask) {
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  if constexpr (kFold) v = _mm256_or_si256(v, mask);
  return _mm256_cmpeq_epi8(v, wanted);
}

struct Wanted {
  __m256i first, firstMask, second, secondMask;
};

// The 32 starts from s whose key bytes all match, as bytes of -1; k1 and k2 point at the key
// bytes of start 0.
template <bool kFold, bool kTwo>
__attribute__((target("avx2"), always_inline)) inline __m256i Candidates(const uint8_t* k1,
                                                                         const uint8_t* k2,
                                                                         size_t s,
                                                                         const Wanted& w) {
  __m256i c = KeyHits<kFold>(k1 + s, w.first, w.firstMask);
  if constexpr (kTwo) c = _mm256_and_si256(c, KeyHits<kFold>(k2 + s, w.second, w.secondMask));
  return c;
}

// Full comparisons for the candidate starts, in the scan's order; base is the start of bit 0.
template <bool kFold, bool kBackward>
__attribute__((target("avx2"), always_inline)) inline const uint8_t* CheckHits(
    const uint8_t* base, uint32_t bits, const uint8_t* needle, size_t n) {
  while (bits != 0) {
    const int bit = kBackward ? 31 - __builtin_clz(bits) : __builtin_ctz(bits);
    if (MatchesAt(base + bit, needle, n, kFold)) return base + bit;
    bits &= ~(1u << bit);
  }
  return nullptr;
}

// The rare part of a round, kept out of the loop.
template <bool kFold, bool kTwo, bool kBackward, size_t kVectors>
__attribute__((target("avx2"), noinline)) const uint8_t* CheckRound(const uint8_t* bytes, size_t at,
                                                                    const uint8_t* needle, size_t n,
                                                                    const uint8_t* k1,
                                                                    const uint8_t* k2,
                                                                    const Wanted& w) {
  for (size_t k = 0; k < kVectors; ++k) {
    const size_t v = kBackward ? kVectors - 1 - k : k;
    const auto bits = static_cast<uint32_t>(
        _mm256_movemask_epi8(Candidates<kFold, kTwo>(k1, k2, at + 32 * v, w)));
    const uint8_t* hit = CheckHits<kFold, kBackward>(bytes + at + 32 * v, bits, needle, n);
    if (hit != nullptr) return hit;
  }
  return nullptr;
}

// One round of kVectors * 32 starts; q points at the key byte of the round's first start and
// apart is the second key's distance from the first. A miss is one test; a hit finds the
// candidates again, vector by vector, in the scan's order.
template <bool kFold, bool kTwo, bool kBackward, size_t kVectors>
__attribute__((target("avx2"), always_inline)) inline const uint8_t* FindRound(
    const uint8_t* bytes, const uint8_t* q, ptrdiff_t apart, const uint8_t* needle, size_t n,
    const uint8_t* k1, const uint8_t* k2, const Wanted& w) {
  __m256i any = Candidates<kFold, kTwo>(q, q + apart, 0, w);
#pragma GCC unroll 32
  for (size_t v = 1; v < kVectors; ++v) {
    any = _mm256_or_si256(any, Candidates<kFold, kTwo>(q, q + apart, 32 * v, w));
  }
  if (__builtin_expect(_mm256_testz_si256(any, any), 1)) return nullptr;
  return CheckRound<kFold, kTwo, kBackward, kVectors>(bytes, static_cast<size_t>(q - k1), needle, n,
                                                      k1, k2, w);
}

template <bool kFold, bool kTwo, bool kBackward>
__attribute__((target("avx2"))) const uint8_t* FindAvx2(const uint8_t* bytes, size_t last,
                                                        const uint8_t* needle, size_t n,
                                                        const Keys& keys) {
  Wanted w;
  w.first = _mm256_set1_epi8(static_cast<char>(keys.first.wanted));
  w.firstMask = _mm256_set1_epi8(static_cast<char>(keys.first.mask));
  w.second = _mm256_set1_epi8(static_cast<char>(keys.second.wanted));
  w.secondMask = _mm256_set1_epi8(static_cast<char>(keys.second.mask));
  const uint8_t* const k1 = bytes + keys.first.index;
  const uint8_t* const k2 = bytes + keys.second.index;
  const ptrdiff_t apart = kTwo ? k2 - k1 : 0;
  constexpr size_t kVectors = kTwo ? 16 : 32;
  constexpr size_t kRound = 32 * kVectors;
  const size_t starts = last + 1;
  if (starts >= kRound) {
    // A round costs its compares, the ORs, one test and one step. The starts left over are
    // scanned as one more round overlapping the last: the starts they share hold no match.
    const size_t left = starts % kRound;
    const uint8_t* hit = nullptr;
    if constexpr (kBackward) {
      for (const uint8_t* q = k1 + starts; q != k1 + left && hit == nullptr;) {
        q -= kRound;
        hit = FindRound<kFold, kTwo, true, kVectors>(bytes, q, apart, needle, n, k1, k2, w);
      }
      if (hit == nullptr && left != 0) {
        hit = FindRound<kFold, kTwo, true, kVectors>(bytes, k1, apart, needle, n, k1, k2, w);
      }
    } else {
      for (const uint8_t* q = k1; q != k1 + (starts - left) && hit == nullptr; q += kRound) {
        hit = FindRound<kFold, kTwo, false, kVectors>(bytes, q, apart, needle, n, k1, k2, w);
      }
      if (hit == nullptr && left != 0) {
        hit = FindRound<kFold, kTwo, false, kVectors>(bytes, k1 + (starts - kRound), apart, needle,
                                                      n, k1, k2, w);
      }
    }
    return hit;
  }
  // Starts [lo, hi) are left to scan.
  size_t lo = 0;
  size_t hi = starts;
  while (hi - lo >= 32) {
    const size_t at = kBackward ? hi - 32 : lo;
    const auto bits =
        static_cast<uint32_t>(_mm256_movemask_epi8(Candidates<kFold, kTwo>(k1, k2, at, w)));
    const uint8_t* hit = CheckHits<kFold, kBackward>(bytes + at, bits, needle, n);
    if (hit != nullptr) return hit;
    if constexpr (kBackward) {
      hi -= 32;
    } else {
      lo += 32;
    }
  }
  if (lo == hi) return nullptr;
  return FindPlain(bytes, lo, hi - 1, needle, n, kFold, keys.first, kBackward);
}

template <bool kFold, bool kTwo>
const uint8_t* FindAvx2(const uint8_t* bytes, size_t last, const uint8_t* needle, size_t n,
                        const Keys& keys, bool backward) {
  return backward ? FindAvx2<kFold, kTwo, true>(bytes, last, needle, n, keys)
                  : FindAvx2<kFold, kTwo, false>(bytes, last, needle, n, keys);
}

#endif

// The level in use, found on first use; -1 until then.
int scanLevel = -1;

int Detected() {
#if QV_SCAN_X86
  return __builtin_cpu_supports("avx2") ? static_cast<int>(ScanLevel::avx2)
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

const uint8_t* FindNeedle(const uint8_t* bytes, size_t count, const uint8_t* needle, size_t n,
                          bool fold, bool backward) {
  if (bytes == nullptr || needle == nullptr || n == 0 || n > count) return nullptr;
  if (fold) {
    // Folded bytes are never a to z.
    for (size_t i = 0; i < n; ++i) {
      if (needle[i] >= 'a' && needle[i] <= 'z') return nullptr;
    }
  }
  const Keys keys = ChooseKeys(needle, n, fold);
  const Key& key = keys.first;
  const size_t last = count - n;  // the last start
#if QV_SCAN_X86
  if (HaveAvx2()) {
    // Two keys whenever the needle has them: a byte that text rarely holds is as common as any
    // other in binary data, where one key alone leaves a candidate every 256 starts.
    const bool two = n > 1 && keys.second.score < (1 << 30);
    if (fold) {
      return two ? FindAvx2<true, true>(bytes, last, needle, n, keys, backward)
                 : FindAvx2<true, false>(bytes, last, needle, n, keys, backward);
    }
    return two ? FindAvx2<false, true>(bytes, last, needle, n, keys, backward)
               : FindAvx2<false, false>(bytes, last, needle, n, keys, backward);
  }
#endif
  if (!fold && !backward) {
    // memchr is vectorised everywhere; the key byte's occurrences are few.
    const uint8_t* keyBytes = bytes + key.index;
    for (size_t s = 0; s <= last;) {
      const auto* hit =
          static_cast<const uint8_t*>(std::memchr(keyBytes + s, key.wanted, last + 1 - s));
      if (hit == nullptr) return nullptr;
      s = static_cast<size_t>(hit - keyBytes);
      if (std::memcmp(bytes + s, needle, n) == 0) return bytes + s;
      ++s;
    }
    return nullptr;
  }
  return FindPlain(bytes, 0, last, needle, n, fold, key, backward);
}
