// The needle search over a stretch of bytes (needle.cpp): text, and the fixed bytes of hex
// and of expressions.
#pragma once

#include <cstddef>
#include <cstdint>

// The first (backward: the last) occurrence of the n needle bytes wholly inside
// [bytes, bytes + count), or null; null too when n is 0 or more than count. With fold, the
// haystack's a to z compare as A to Z (the needle is compared as it is, so a needle byte in
// a to z never matches).
const uint8_t* FindNeedle(const uint8_t* bytes, size_t count, const uint8_t* needle, size_t n,
                          bool fold, bool backward);

// A needle byte the scan looks for: its index, and the mask that makes the haystack byte
// compare equal in both cases when folding a letter (b | 0x20 == key | 0x20).
struct NeedleKey {
  size_t index = 0;
  uint8_t wanted = 0;
  uint8_t mask = 0;
  int score = 1 << 30;  // how common the byte is thought to be; lower is rarer
};

// What the searches of one needle learnt of the bytes: the stage they reached (0: the first
// key alone; 1 and 2: both keys, in long or short rounds), and over the rounds of that stage
// so far, how many had candidates.
struct NeedleHabit {
  uint8_t stage = 0;
  uint32_t rounds = 0;
  uint32_t withCandidates = 0;
};

// One needle searched again and again (by one thread): its key bytes are chosen once, and how
// common they turned out in the bytes searched decides how the next searches begin (with the
// first key alone, both in long rounds, both in short ones), until Forget.
class NeedleSearch {
 public:
  NeedleSearch() = default;
  // needle (n bytes, folded as for FindNeedle) must outlive the search.
  NeedleSearch(const uint8_t* needle, size_t n, bool fold);
  // As FindNeedle.
  const uint8_t* Find(const uint8_t* bytes, size_t count, bool backward);
  // The bytes searched next are of another part of the file.
  void Forget() { habit_ = {}; }
  size_t size() const { return n_; }

 private:
  const uint8_t* needle_ = nullptr;
  size_t n_ = 0;
  bool fold_ = false;
  bool never_ = false;  // folded with a byte in a to z: matches nothing
  bool two_ = false;    // there is a second key
  NeedleHabit habit_;
  NeedleKey first_, second_;
};

// How rare a needle is thought to be, as its two rarest bytes' scores (the rarest first, a
// missing second byte as a common one): of two needles every match holds, the lower one is
// the better to look for.
uint32_t NeedleRarity(const uint8_t* needle, size_t n, bool fold);
