// The vectorised needle scan against a plain comparison at every start: small alphabets so
// that key bytes hit often and most hits are false, every length and alignment around the
// scan's rounds, both directions, folded and exact.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fileaccess/findbytes.h"
#include "fileaccess/scan.h"
#include "search/needle.h"

namespace {

uint8_t Folded(uint8_t b) {
  return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 0x20) : b;
}

// The first (or last) start whose n bytes, folded when asked, equal the needle; -1 for none.
long Reference(const std::string& hay, size_t from, size_t count, const std::string& needle,
               bool fold, bool backward) {
  const size_t n = needle.size();
  if (n == 0 || n > count) return -1;
  long found = -1;
  for (size_t s = 0; s + n <= count; ++s) {
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) {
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

TEST(FindNeedle, MatchesAPlainSearchAtEveryLengthAndAlignment) {
  std::mt19937 random(11);
  const std::string alphabets[] = {"aA", "abAB\n", std::string("xyzXYZ\0\xE9\xC9", 9)};
  for (const std::string& alphabet : alphabets) {
    std::string hay(1200, ' ');
    for (char& c : hay) c = alphabet[random() % alphabet.size()];
    for (int trial = 0; trial < 60; ++trial) {
      std::string needle(1 + random() % 24, ' ');
      for (char& c : needle) c = alphabet[random() % alphabet.size()];
      const bool fold = trial % 2 == 0;
      // Folded searches keep the needle as the search stores it: upper-cased.
      if (fold && trial % 4 == 0) {
        for (char& c : needle) c = static_cast<char>(Folded(static_cast<uint8_t>(c)));
      }
      const size_t from = random() % 7;
      const size_t count = random() % 2 == 0 ? random() % 300 : hay.size() - from;
      for (const bool backward : {false, true}) {
        SCOPED_TRACE(testing::Message() << "needle \"" << needle << "\" fold " << fold
                                        << " backward " << backward << " count " << count);
        const auto* base = reinterpret_cast<const uint8_t*>(hay.data()) + from;
        const uint8_t* hit =
            FindNeedle(base, count, reinterpret_cast<const uint8_t*>(needle.data()), needle.size(),
                       fold, backward);
        ASSERT_EQ(hit == nullptr ? -1 : hit - base,
                  Reference(hay, from, count, needle, fold, backward));
      }
    }
  }
}

// A needle at the very ends of the stretch, and one byte past them: nothing outside the
// stretch is ever matched.
TEST(FindNeedle, StaysInsideTheStretch) {
  for (size_t count : {9u, 40u, 300u, 1000u}) {
    std::string hay(count + 2, '-');
    hay.replace(1, 9, "ZQXJZQXJQ");
    hay.replace(count + 1 - 9, 9, "ZQXJZQXJQ");
    const auto* inside = reinterpret_cast<const uint8_t*>(hay.data()) + 1;
    for (const bool backward : {false, true}) {
      const uint8_t* hit = FindBytes(inside, "ZQXJZQXJQ", static_cast<uint16_t>(count), backward);
      EXPECT_EQ(hit - inside, backward ? static_cast<long>(count - 9) : 0) << count;
      EXPECT_EQ(FindBytes(inside + 1, "ZQXJZQXJQ", static_cast<uint16_t>(count - 2), backward),
                nullptr)
          << count;
    }
  }
}

}  // namespace
