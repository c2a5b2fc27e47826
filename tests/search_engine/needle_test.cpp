// One needle search used again and again, as a scanner uses it: once its first key turns out
// common it looks for both keys at once, and it must still find every occurrence, in stretches
// where the first key is common and where it is rare, in both directions.
#include "search/engine/needle.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

uint8_t Folded(uint8_t b) {
  return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 0x20) : b;
}

long Reference(const std::string& hay, size_t from, size_t count, const std::string& needle,
               bool fold, bool backward) {
  long found = -1;
  for (size_t s = 0; s + needle.size() <= count; ++s) {
    bool same = true;
    for (size_t i = 0; i < needle.size() && same; ++i) {
      const auto b = static_cast<uint8_t>(hay[from + s + i]);
      same = (fold ? Folded(b) : b) == static_cast<uint8_t>(needle[i]);
    }
    if (same) {
      found = static_cast<long>(s);
      if (!backward) break;
    }
  }
  return found;
}

TEST(NeedleSearch, FindsEveryOccurrenceAfterItsFirstKeyTurnsOutCommon) {
  // "ZQ": Z is the rarer key; the first half is full of Zs (the second key alone finds the
  // few ZQs), the second half holds no Z at all but the needle now and then.
  std::mt19937 random(5);
  std::string hay;
  while (hay.size() < 200000) {
    const bool zs = hay.size() < 100000;
    const uint32_t r = random() % 100;
    hay += zs && r < 30 ? 'Z' : r < 2 ? 'q' : static_cast<char>('a' + random() % 8);
    if (random() % 700 == 0) hay += random() % 2 == 0 ? "ZQ" : "zq";
  }
  // "AB" (folded) and "ab": two letters common together, which end in short rounds.
  for (const bool fold : {false, true}) {
    for (const std::string needle : {"ZQ", fold ? "AB" : "ab"}) {
      NeedleSearch search(reinterpret_cast<const uint8_t*>(needle.data()), needle.size(), fold);
      for (const bool backward : {false, true}) {
        // Stretches of every size from every place, searched one after another.
        size_t from = 0;
        for (int trial = 0; trial < 400; ++trial) {
          const size_t count = std::min(hay.size() - from, size_t{1} + random() % 9000);
          SCOPED_TRACE(testing::Message() << needle << " fold " << fold << " backward " << backward
                                          << " from " << from << " count " << count);
          const auto* base = reinterpret_cast<const uint8_t*>(hay.data()) + from;
          const uint8_t* hit = search.Find(base, count, backward);
          ASSERT_EQ(hit == nullptr ? -1 : hit - base,
                    Reference(hay, from, count, needle, fold, backward));
          if (trial % 50 == 49) search.Forget();
          from = (from + count) % (hay.size() - 1);
        }
      }
    }
  }
}

TEST(NeedleSearch, ALowerCaseNeedleNeverMatchesFolded) {
  const std::string hay = "abc ABC";
  NeedleSearch search(reinterpret_cast<const uint8_t*>("bc"), 2, true);
  EXPECT_EQ(search.Find(reinterpret_cast<const uint8_t*>(hay.data()), hay.size(), false), nullptr);
  NeedleSearch exact(reinterpret_cast<const uint8_t*>("bc"), 2, false);
  EXPECT_EQ(exact.Find(reinterpret_cast<const uint8_t*>(hay.data()), hay.size(), false),
            reinterpret_cast<const uint8_t*>(hay.data()) + 1);
}

TEST(NeedleRarity, CapitalsAreRarerThanLettersUnlessFolded) {
  const auto* error = reinterpret_cast<const uint8_t*>("ERROR");
  const auto* timeout = reinterpret_cast<const uint8_t*>("timeout");
  const auto* upper = reinterpret_cast<const uint8_t*>("TIMEOUT");
  EXPECT_LT(NeedleRarity(error, 5, false), NeedleRarity(timeout, 7, false));
  EXPECT_LT(NeedleRarity(upper, 7, true), NeedleRarity(error, 5, true));
}

}  // namespace
