// The line index against running sums of the same counts: at any number of blocks (the running
// totals come every 1, 2, 32 ... blocks), across its 64-bit totals, and when counting stops
// short of the blocks reserved.
#include "fileaccess/lineindex.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fileaccess/loading.h"
#include "tests/fileaccess/fixture_support.h"

namespace {

using fixture::FileAccessTest;

class LineIndexTest : public FileAccessTest {};

TEST_F(LineIndexTest, AgreesWithRunningSums) {
  std::mt19937 random(3);
  struct Case {
    uint64_t reserved;
    uint64_t counted;
  };
  // Past the reserved blocks the index grows (a compressed document's size is not known
  // before its count), its running totals thinned to a longer stride.
  const Case cases[] = {{1, 1},          {4096, 4096}, {4097, 4097}, {100000, 100000},
                        {300000, 12345}, {1, 300000},  {5000, 70000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reserved " << c.reserved << " counted " << c.counted);
    ASSERT_TRUE(ReserveLineIndex(doc.index, c.reserved));
    EXPECT_LT(c.reserved >> doc.index.strideShift, kIndexCheckpoints);
    std::vector<uint64_t> before{0};
    for (uint64_t k = 0; k < c.counted; ++k) {
      // Empty blocks, blocks of one LF and full blocks of LFs.
      const int kind = static_cast<int>(random() % 4);
      const auto count = static_cast<uint16_t>(kind == 0   ? 0
                                               : kind == 1 ? 1
                                               : kind == 2 ? random() % 300
                                                           : 16384);
      AppendBlockCount(doc.index, count);
      before.push_back(before.back() + count);
    }
    ASSERT_EQ(doc.index.total, before.back());
    for (int probe = 0; probe < 2000; ++probe) {
      const uint64_t k = random() % (c.counted + 3);
      EXPECT_EQ(LineFeedsBefore(doc.index, k), before[std::min<uint64_t>(k, c.counted)])
          << "block " << k;
      const uint64_t n = random() % (before.back() + 3);
      // The n-th LF lies in the first block whose running sum reaches n.
      const auto at = std::lower_bound(before.begin() + 1, before.end(), n);
      const uint64_t want = n == 0 ? 0 : static_cast<uint64_t>(at - before.begin()) - 1;
      EXPECT_EQ(BlockOfLineFeed(doc.index, n), std::min(want, c.counted)) << "LF " << n;
    }
  }
}

TEST_F(LineIndexTest, MoreBlocksThanReservedGrowIt) {
  ASSERT_TRUE(ReserveLineIndex(doc.index, 2));
  EXPECT_TRUE(AppendBlockCount(doc.index, 5));
  EXPECT_TRUE(AppendBlockCount(doc.index, 7));
  EXPECT_TRUE(AppendBlockCount(doc.index, 9));
  EXPECT_EQ(doc.index.blocks, 3u);
  EXPECT_EQ(doc.index.total, 21u);
  EXPECT_EQ(BlockOfLineFeed(doc.index, 13), 2u);
  EXPECT_EQ(BlockOfLineFeed(doc.index, 22), 3u);  // past the LFs counted
}

}  // namespace
