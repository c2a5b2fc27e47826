// Every instruction set the scans can use, forced in turn, against plain references: LF
// counts and line starts at lengths around the vector rounds, ASCII runs, and the needle scan
// over stretches long enough for several rounds and a remainder, both directions, folded and
// exact.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "fileaccess/scan.h"
#include "search/needle.h"

// A failing level names itself (ADL finds this beside the enum, in the global namespace).
void PrintTo(ScanLevel level, std::ostream* os) {
  *os << (level == ScanLevel::portable ? "portable" : level == ScanLevel::sse2 ? "sse2" : "avx2");
}

namespace {

uint8_t Folded(uint8_t b) {
  return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 0x20) : b;
}

long Reference(const uint8_t* hay, size_t count, const std::string& needle, bool fold,
               bool backward) {
  const size_t n = needle.size();
  long found = -1;
  for (size_t s = 0; n > 0 && s + n <= count; ++s) {
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) {
      same = (fold ? Folded(hay[s + i]) : hay[s + i]) == static_cast<uint8_t>(needle[i]);
    }
    if (same) {
      found = static_cast<long>(s);
      if (!backward) break;
    }
  }
  return found;
}

class ScanLevels : public testing::TestWithParam<ScanLevel> {
 protected:
  void SetUp() override { UseScanLevel(GetParam()); }
  void TearDown() override { UseScanLevel(ScanLevel::avx2); }
};

TEST_P(ScanLevels, CountAndLineStartsMatchAPlainScan) {
  std::mt19937 random(3);
  // Every byte, every other, about as many as the dense listing takes over at, and few.
  for (const int density : {1, 2, 5, 6, 40}) {
    std::string bytes(40000, 'x');
    for (char& c : bytes) {
      if (static_cast<int>(random() % density) == 0) c = '\n';
    }
    const auto* base = reinterpret_cast<const uint8_t*>(bytes.data());
    // Around one and several rounds of every width, and long enough to fill 8-bit lanes.
    for (const size_t n : {0u, 1u, 31u, 32u, 255u, 256u, 257u, 511u, 512u, 513u, 767u, 768u, 1023u,
                           1024u, 1025u, 16384u, 32256u, 32767u, 39990u}) {
      for (const size_t skew : {0u, 1u, 7u}) {
        SCOPED_TRACE(testing::Message() << "density " << density << " n " << n << " skew " << skew);
        const uint8_t* from = base + skew;
        std::vector<uint16_t> expected;
        for (size_t i = 0; i < n; ++i) {
          if (from[i] == '\n') expected.push_back(static_cast<uint16_t>(skew + i + 1));
        }
        ASSERT_EQ(CountLineFeeds(from, n), expected.size());
        std::vector<uint16_t> starts(n + 1);
        starts.resize(ListLineStarts(base, from, n, starts.data()));
        ASSERT_EQ(starts, expected);
      }
    }
  }
}

TEST_P(ScanLevels, NeedleScanMatchesAPlainSearch) {
  std::mt19937 random(19);
  // Rare letters make long runs without a candidate; the small alphabet makes false ones.
  const std::string alphabets[] = {"abcdefghijklmnopqrstuvwxy \n", "aAbB"};
  const std::string needles[] = {"ZQXJZQXJQ", "Z", "AB", "BAAB", "aBbA"};
  for (const std::string& alphabet : alphabets) {
    std::string hay(5000, ' ');
    for (char& c : hay) c = alphabet[random() % alphabet.size()];
    for (const std::string& needle : needles) {
      for (int trial = 0; trial < 12; ++trial) {
        std::string text = hay;
        // Now and then the needle, in either case, somewhere or at the very ends.
        if (trial % 3 != 0) {
          const size_t at = trial % 4 == 1   ? 0
                            : trial % 4 == 2 ? text.size() - needle.size()
                                             : random() % (text.size() - needle.size());
          for (size_t i = 0; i < needle.size(); ++i) {
            text[at + i] =
                random() % 2 == 0 ? needle[i] : static_cast<char>(std::tolower(needle[i]));
          }
        }
        const size_t count = trial < 6 ? text.size() : 1024 + random() % 3000;
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        for (const bool fold : {false, true}) {
          for (const bool backward : {false, true}) {
            SCOPED_TRACE(testing::Message() << "needle " << needle << " trial " << trial << " fold "
                                            << fold << " backward " << backward);
            const uint8_t* hit =
                FindNeedle(bytes, count, reinterpret_cast<const uint8_t*>(needle.data()),
                           needle.size(), fold, backward);
            ASSERT_EQ(hit == nullptr ? -1 : hit - bytes,
                      Reference(bytes, count, needle, fold, backward));
          }
        }
      }
    }
  }
}

// A byte of 0x80 or more at every place around the vector rounds, and none at all.
TEST_P(ScanLevels, AsciiPrefixEndsAtTheFirstHighByte) {
  for (const size_t n : {0u, 1u, 7u, 8u, 15u, 16u, 31u, 32u, 63u, 64u, 127u, 128u, 129u, 300u}) {
    for (size_t high = 0; high <= n; ++high) {
      SCOPED_TRACE(testing::Message() << "n " << n << " high byte at " << high);
      std::string bytes(n + 1, 'a');
      if (high < n) bytes[high] = static_cast<char>(0x80 + high % 0x80);
      bytes[n] = static_cast<char>(0xFF);  // past the count: never looked at
      if (high + 1 < n) bytes[high + 1] = static_cast<char>(0xC3);
      ASSERT_EQ(AsciiPrefix(reinterpret_cast<const uint8_t*>(bytes.data()) + 0, n), high);
    }
  }
}

// The scan begins with the rarest needle byte alone and takes the second key where that byte
// is common: a stretch whose first part is full of it and whose rest holds it rarely, with the
// needle before, across and after the place where the scan changes, in both directions.
TEST_P(ScanLevels, NeedleFoundWhereTheFirstKeyTurnsCommon) {
  // Q and Z are equally rare in the score table: Q, the first, is the first key.
  const std::string needle = "QZ";
  for (const bool commonFirst : {true, false}) {
    std::string hay(40000, 'e');
    // Q every 50 bytes over one half: every round of starts has candidates there.
    const size_t from = commonFirst ? 0 : 20000;
    for (size_t i = from; i < from + 20000; i += 50) hay[i] = 'Q';
    for (const size_t at : {10u, 3001u, 19990u, 20003u, 31111u, 39998u}) {
      for (const bool backward : {false, true}) {
        for (const bool fold : {false, true}) {
          SCOPED_TRACE(testing::Message() << "common first " << commonFirst << " at " << at
                                          << " backward " << backward << " fold " << fold);
          std::string text = hay;
          text.replace(at, 2, fold ? "qz" : "QZ");
          const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
          const uint8_t* hit =
              FindNeedle(bytes, text.size(), reinterpret_cast<const uint8_t*>(needle.data()),
                         needle.size(), fold, backward);
          ASSERT_EQ(hit == nullptr ? -1 : hit - bytes,
                    Reference(bytes, text.size(), needle, fold, backward));
        }
      }
    }
  }
}

std::string LevelName(const testing::TestParamInfo<ScanLevel>& level) {
  switch (level.param) {
    case ScanLevel::portable:
      return "portable";
    case ScanLevel::sse2:
      return "sse2";
    case ScanLevel::avx2:
      return "avx2";
  }
  return "unknown";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ScanLevels,
                         testing::Values(ScanLevel::portable, ScanLevel::sse2, ScanLevel::avx2),
                         LevelName);

TEST(ScanLevel, NeverMoreThanTheProcessorHas) {
  const ScanLevel best = UseScanLevel(ScanLevel::avx2);
  EXPECT_EQ(UseScanLevel(ScanLevel::portable), ScanLevel::portable);
  EXPECT_EQ(UseScanLevel(ScanLevel::avx2), best);
}

}  // namespace
