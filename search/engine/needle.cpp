// The needle search of Find: the first (backward: last) occurrence of a byte string, with a to z
// folded to A to Z when asked. It looks for the needle's rarest bytes first: AVX2 tests 32
// starts at once where the processor has it (and the scan level allows), memchr or a plain loop
// elsewhere.
#include "search/engine/needle.h"

#include <algorithm>
#include <cstring>

#include "fileaccess/scan.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define QV_SCAN_X86 1
#endif

namespace {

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

using Key = NeedleKey;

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
// is none). Neighbours in text go together (qu, th, in): a second key next to the first counts
// as that much more common, so that one further away is taken where it is about as rare.
struct Keys {
  Key first;
  Key second;
};

constexpr int kNeighbourScore = 25;

Keys ChooseKeys(const uint8_t* needle, size_t n, bool fold) {
  auto wantedAt = [&](size_t i) {
    const uint8_t b = needle[i];
    return fold ? static_cast<uint8_t>(b | (static_cast<uint8_t>(b - 'A') < 26 ? 0x20 : 0)) : b;
  };
  size_t first = 0;
  for (size_t i = 1; i < n; ++i) {
    if (kScores.score[wantedAt(i)] < kScores.score[wantedAt(first)]) first = i;
  }
  const uint8_t firstWanted = wantedAt(first);
  size_t second = n;
  int secondScore = 1 << 30;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t wanted = wantedAt(i);
    if (wanted == firstWanted) continue;
    const bool neighbour = i + 1 == first || first + 1 == i;
    const int score = kScores.score[wanted] + (neighbour ? kNeighbourScore : 0);
    if (score < secondScore) {
      second = i;
      secondScore = score;
    }
  }
  Keys keys;
  keys.first = KeyAt(needle, first, fold);
  if (second < n) keys.second = KeyAt(needle, second, fold);
  return keys;
}

bool MatchesAt(const uint8_t* at, const uint8_t* needle, size_t n, bool fold) {
  if (!fold) {
    // Most candidates differ in their first bytes: a short needle is compared here, without
    // the call.
    if (n > 16) return std::memcmp(at, needle, n) == 0;
    for (size_t i = 0; i < n; ++i) {
      if (at[i] != needle[i]) return false;
    }
    return true;
  }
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

// Whether any of the kVectors * 32 starts of a round has its key bytes; q points at the key
// byte of the round's first start and apart is the second key's distance from the first.
template <bool kFold, bool kTwo, size_t kVectors>
__attribute__((target("avx2"), always_inline)) inline bool RoundHasCandidates(const uint8_t* q,
                                                                              ptrdiff_t apart,
                                                                              const Wanted& w) {
  __m256i any = Candidates<kFold, kTwo>(q, q + apart, 0, w);
#pragma GCC unroll 32
  for (size_t v = 1; v < kVectors; ++v) {
    any = _mm256_or_si256(any, Candidates<kFold, kTwo>(q, q + apart, 32 * v, w));
  }
  return !__builtin_expect(_mm256_testz_si256(any, any), 1);
}

// A round with candidates costs about four without: once at least one round in kCommonShare has
// had them (over kCommonSample of them at least, so that two that happen to lie close do not
// decide; counted over the searches since the stage began, as a filter's searches are short),
// the keys are too common for rounds this long.
constexpr size_t kCommonShare = 4;
constexpr size_t kCommonSample = 4;

// What a scan in rounds leaves: a hit, or the starts [lo, hi) not yet scanned when it gave up.
struct RoundsLeft {
  const uint8_t* hit = nullptr;
  bool gaveUp = false;
  size_t lo = 0;
  size_t hi = 0;
};

// The starts [lo, hi) in rounds of kVectors * 32, in the scan's order, when the stretch holds
// at least one round of starts: a round costs its compares, the ORs, one test and one step,
// and a round with candidates finds them again, vector by vector. The starts short of a whole
// round are scanned as one more round overlapping those scanned before (they hold no match).
// With a tally, stops when rounds with candidates come too often. kCheckTwo: the
// candidates of a round are found again with both keys (when the needle has two), so that the
// first key's false ones cost no comparison.
template <bool kFold, bool kTwo, bool kCheckTwo, bool kBackward, size_t kVectors = kTwo ? 16 : 32>
__attribute__((target("avx2"))) RoundsLeft FindRounds(const uint8_t* bytes, size_t starts,
                                                      size_t lo, size_t hi, const uint8_t* needle,
                                                      size_t n, const uint8_t* k1,
                                                      const uint8_t* k2, const Wanted& w,
                                                      NeedleHabit* tally) {
  constexpr size_t kRound = 32 * kVectors;
  const ptrdiff_t apart = kTwo ? k2 - k1 : 0;
  RoundsLeft left;
  // Rounds start at `at`, unsigned arithmetic wrapping below 0 where a backward scan ends.
  const size_t rounds = (hi - lo) / kRound;
  const size_t stop = kBackward ? hi - (rounds + 1) * kRound : lo + rounds * kRound;
  const size_t first = kBackward ? hi - kRound : lo;
  size_t at = first;
  for (; at != stop; at = kBackward ? at - kRound : at + kRound) {
    if (!RoundHasCandidates<kFold, kTwo, kVectors>(k1 + at, apart, w)) continue;
    left.hit = CheckRound<kFold, kCheckTwo, kBackward, kVectors>(bytes, at, needle, n, k1, k2, w);
    if (left.hit != nullptr) break;
    if (tally == nullptr) continue;
    const size_t scanned = tally->rounds + (kBackward ? first - at : at - first) / kRound + 1;
    if (++tally->withCandidates >= kCommonSample &&
        tally->withCandidates * kCommonShare >= scanned) {
      left.gaveUp = true;
      left.lo = kBackward ? lo : at + kRound;
      left.hi = kBackward ? at : hi;
      return left;
    }
  }
  // The rounds this search scanned count for the next.
  if (tally != nullptr) {
    const size_t scanned = (kBackward ? first - at : at - first) / kRound;
    tally->rounds += static_cast<uint32_t>(scanned + (left.hit != nullptr ? 1 : 0));
  }
  if (left.hit != nullptr) return left;
  if (kBackward) {
    hi -= rounds * kRound;
  } else {
    lo += rounds * kRound;
  }
  if (hi > lo) {
    const size_t tail = kBackward ? std::min(lo, starts - kRound) : std::max(hi, kRound) - kRound;
    if (RoundHasCandidates<kFold, kTwo, kVectors>(k1 + tail, apart, w)) {
      left.hit =
          CheckRound<kFold, kCheckTwo, kBackward, kVectors>(bytes, tail, needle, n, k1, k2, w);
    }
  }
  return left;
}

// The starts [lo, hi) 32 at a time, then one at a time.
template <bool kFold, bool kTwo, bool kBackward>
__attribute__((target("avx2"))) const uint8_t* FindShort(const uint8_t* bytes, size_t lo, size_t hi,
                                                         const uint8_t* needle, size_t n,
                                                         const Keys& keys, const Wanted& w) {
  const uint8_t* const k1 = bytes + keys.first.index;
  const uint8_t* const k2 = bytes + keys.second.index;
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

// The first key alone costs half as much a byte as two; where it turns out common (a byte that
// text rarely holds is as common as any other in binary data, where it leaves a candidate
// every 256 starts) the scan goes on with both, in rounds of 512 starts; where those too come
// with candidates round after round (two common letters: a filter whose lines match often),
// in rounds of 64, whose candidates are found again at less cost. *habit: the stage the
// searches before reached, where this one starts, and its tally.
template <bool kFold, bool kBackward>
__attribute__((target("avx2"))) const uint8_t* FindAvx2(const uint8_t* bytes, size_t last,
                                                        const uint8_t* needle, size_t n,
                                                        const Keys& keys, bool two,
                                                        NeedleHabit* habit) {
  Wanted w;
  w.first = _mm256_set1_epi8(static_cast<char>(keys.first.wanted));
  w.firstMask = _mm256_set1_epi8(static_cast<char>(keys.first.mask));
  w.second = _mm256_set1_epi8(static_cast<char>(keys.second.wanted));
  w.secondMask = _mm256_set1_epi8(static_cast<char>(keys.second.mask));
  const uint8_t* const k1 = bytes + keys.first.index;
  const uint8_t* const k2 = bytes + keys.second.index;
  const size_t starts = last + 1;
  constexpr size_t kOneKeyRound = 32 * 32;
  constexpr size_t kTwoKeyRound = 32 * 16;
  constexpr size_t kDenseRound = 32 * 2;
  if (!two) {
    if (starts >= kOneKeyRound) {
      return FindRounds<kFold, false, false, kBackward>(bytes, starts, 0, starts, needle, n, k1, k2,
                                                        w, nullptr)
          .hit;
    }
    return FindShort<kFold, false, kBackward>(bytes, 0, starts, needle, n, keys, w);
  }
  // The starts not yet scanned; those outside hold no match.
  size_t lo = 0, hi = starts;
  if (habit->stage == 0 && starts >= kOneKeyRound) {
    const RoundsLeft left = FindRounds<kFold, false, true, kBackward>(bytes, starts, lo, hi, needle,
                                                                      n, k1, k2, w, habit);
    if (!left.gaveUp) return left.hit;
    *habit = NeedleHabit{1, 0, 0};
    lo = left.lo;
    hi = left.hi;
  }
  if (habit->stage <= 1 && starts >= kTwoKeyRound) {
    const RoundsLeft left = FindRounds<kFold, true, true, kBackward>(bytes, starts, lo, hi, needle,
                                                                     n, k1, k2, w, habit);
    if (!left.gaveUp) return left.hit;
    *habit = NeedleHabit{2, 0, 0};
    lo = left.lo;
    hi = left.hi;
  }
  if (starts >= kDenseRound) {
    return FindRounds<kFold, true, true, kBackward, 2>(bytes, starts, lo, hi, needle, n, k1, k2, w,
                                                       nullptr)
        .hit;
  }
  return FindShort<kFold, true, kBackward>(bytes, lo, hi, needle, n, keys, w);
}

template <bool kFold>
const uint8_t* FindAvx2(const uint8_t* bytes, size_t last, const uint8_t* needle, size_t n,
                        const Keys& keys, bool two, bool backward, NeedleHabit* habit) {
  return backward ? FindAvx2<kFold, true>(bytes, last, needle, n, keys, two, habit)
                  : FindAvx2<kFold, false>(bytes, last, needle, n, keys, two, habit);
}

#endif

[[maybe_unused]] bool HaveAvx2() {
  return ScanLevelInUse() >= ScanLevel::avx2;
}

}  // namespace

const uint8_t* FindNeedle(const uint8_t* bytes, size_t count, const uint8_t* needle, size_t n,
                          bool fold, bool backward) {
  NeedleSearch search(needle, n, fold);
  return search.Find(bytes, count, backward);
}

NeedleSearch::NeedleSearch(const uint8_t* needle, size_t n, bool fold)
    : needle_(needle), n_(needle != nullptr ? n : 0), fold_(fold) {
  if (n_ == 0) return;
  if (fold) {
    // Folded bytes are never a to z.
    for (size_t i = 0; i < n; ++i) never_ = never_ || (needle[i] >= 'a' && needle[i] <= 'z');
  }
  const Keys keys = ChooseKeys(needle, n, fold);
  first_ = keys.first;
  second_ = keys.second;
  two_ = n > 1 && second_.score < (1 << 30);
}

const uint8_t* NeedleSearch::Find(const uint8_t* bytes, size_t count, bool backward) {
  const size_t n = n_;
  if (bytes == nullptr || n == 0 || n > count || never_) return nullptr;
  const uint8_t* needle = needle_;
  const bool fold = fold_;
  const Key& key = first_;
  const size_t last = count - n;  // the last start
#if QV_SCAN_X86
  if (HaveAvx2()) {
    const Keys keys{first_, second_};
    return fold ? FindAvx2<true>(bytes, last, needle, n, keys, two_, backward, &habit_)
                : FindAvx2<false>(bytes, last, needle, n, keys, two_, backward, &habit_);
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

uint32_t NeedleRarity(const uint8_t* needle, size_t n, bool fold) {
  if (needle == nullptr || n == 0) return UINT32_MAX;
  const Keys keys = ChooseKeys(needle, n, fold);
  const int second = keys.second.score < (1 << 30) ? keys.second.score : 255;
  return static_cast<uint32_t>(keys.first.score) << 8 | static_cast<uint32_t>(second);
}
