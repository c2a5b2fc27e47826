// Counting a document's display lines into BlockTable, and the 65535-line limit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "fileaccess/scan.h"
#include "state/viewer.h"
#include "tests/fileaccess/fixture_support.h"

namespace {

using fixture::FileAccessTest;

std::vector<uint16_t> Blocks() {
  return std::vector<uint16_t>(fileWindow.BlockTable,
                               fileWindow.BlockTable + fileWindow.blockCount);
}

struct CountCase {
  const char* what;
  std::string bytes;
  RowScheme scheme;
  uint16_t lines;
  std::vector<uint16_t> blocks;
};

class CountLinesTest : public FileAccessTest {};

TEST_F(CountLinesTest, LinesAndRowsPerBlock) {
  const std::string noLf32k(32768, 'x');
  const CountCase cases[] = {
      {"two lines", "abc\nabc", RowScheme::lines, 2, {1}},
      {"two lines, final LF", "abc\nabc\n", RowScheme::lines, 2, {2}},
      {"one line without LF", "abc", RowScheme::lines, 1, {0}},
      {"a single LF", "\n", RowScheme::lines, 1, {1}},
      {"empty text", "", RowScheme::lines, 0, {0}},
      {"empty rows", "", RowScheme::hexRows, 0, {0}},
      {"100 bytes of rows", std::string(100, 'r'), RowScheme::hexRows, 7, {7}},
      {"40000 bytes of rows",
       std::string(40000, 'r'),
       RowScheme::hexRows,
       2500,
       {1024, 2048, 2500}},
      {"32768 bytes of rows",
       std::string(32768, 'r'),
       RowScheme::hexRows,
       2048,
       {1024, 2048, 2048}},
      {"16384 LF bytes", std::string(16384, '\n'), RowScheme::lines, 16384, {16384}},
      {"32 KB without LF", noLf32k, RowScheme::lines, 1, {0, 0, 0}},
      {"LF on both sides of a block boundary",
       std::string(16383, 'a') + "\n\n" + std::string(100, 'b'),
       RowScheme::lines,
       3,
       {1, 2}},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.bytes, c.scheme);
    EXPECT_EQ(viewer.document.lineCount, c.lines);
    EXPECT_EQ(Blocks(), c.blocks);
    EXPECT_EQ(fileWindow.linesCut, 0);
    // Counting again from wherever the file was left gives the same table.
    EXPECT_EQ(CountLines(), c.lines);
    EXPECT_EQ(Blocks(), c.blocks);
  }
}

TEST_F(CountLinesTest, ManyBlocksGrowTheTable) {
  // 4 MB of 1023 letters and an LF: one line per KB, far more blocks than 200 entries hold.
  const std::string bytes = fixture::Pattern(4 << 20, 1023);
  Load(bytes, RowScheme::lines);
  EXPECT_EQ(viewer.document.lineCount, 4096);
  ASSERT_EQ(fileWindow.blockCount, 257u);  // 128 reads of two halves, then an empty read
  EXPECT_EQ(fileWindow.BlockTable[0], 16);
  EXPECT_EQ(fileWindow.BlockTable[255], 4096);
  EXPECT_EQ(fileWindow.BlockTable[256], 4096);
  EXPECT_EQ(viewer.document.fileSize, int64_t{4} << 20);
}

TEST_F(CountLinesTest, DocumentsBeyond65535LinesShowTheirFirst65535) {
  struct Case {
    const char* what;
    std::string bytes;
    RowScheme scheme;
    uint16_t cut;
    uint64_t documentSize;
  };
  const Case cases[] = {
      {"65535 LFs", std::string(65535, '\n'), RowScheme::lines, 0, 65535},
      {"65534 LFs and a last line", std::string(65534, '\n') + "abc", RowScheme::lines, 0, 65537},
      {"65535 LFs and a last line", std::string(65535, '\n') + "abc", RowScheme::lines, 1, 65535},
      {"70000 short lines", fixture::Pattern(140000, 1), RowScheme::lines, 1, 131070},
      {"65535 rows", std::string(65535 * 16, 'r'), RowScheme::hexRows, 0, 65535 * 16},
      {"one byte more", std::string(65535 * 16 + 1, 'r'), RowScheme::hexRows, 1, 65535 * 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.bytes, c.scheme);
    EXPECT_EQ(viewer.document.lineCount, 65535);
    EXPECT_EQ(fileWindow.linesCut, c.cut);
    EXPECT_EQ(fileWindow.documentSize, c.documentSize);
    EXPECT_EQ(viewer.document.fileSize, static_cast<int64_t>(c.bytes.size()));
    for (uint32_t k = 1; k < fileWindow.blockCount; ++k) {
      EXPECT_LE(fileWindow.BlockTable[k - 1], fileWindow.BlockTable[k]);
    }
    // The last line is reachable, nothing past it is.
    int32_t length = -1;
    PositionWindow(65534);
    const uint8_t* last = FetchLine(65534, &length, 1);
    EXPECT_NE(last, fileWindow.dataEnd);
    while (SlideForward() >= 0) {
    }
    EXPECT_LE(fileWindow.bufferFileOffset + (fileWindow.dataEnd - fileWindow.buffer),
              c.documentSize);
    EXPECT_LE(LineAtAddress(fileWindow.dataEnd), 65535);
  }
}

}  // namespace

namespace {

TEST(LineFeedScan, MatchesAPlainCountAtEveryLengthAndAlignment) {
  std::mt19937 random(7);
  for (int density : {1, 3, 50}) {
    std::string bytes(70000, 'a');
    for (char& c : bytes) {
      if (static_cast<int>(random() % density) == 0) c = '\n';
    }
    std::vector<size_t> lengths;
    for (size_t n = 0; n < 300; ++n) lengths.push_back(n);
    lengths.push_back(32768);
    lengths.push_back(69990);  // long enough to overflow an 8-bit lane if not flushed
    for (size_t skew = 0; skew < 4; ++skew) {
      for (size_t n : lengths) {
        SCOPED_TRACE(testing::Message() << "density " << density << " skew " << skew << " n " << n);
        const auto* base = reinterpret_cast<const uint8_t*>(bytes.data());
        const uint8_t* from = base + skew;
        std::vector<uint16_t> expected;
        for (size_t i = 0; i < n; ++i) {
          if (from[i] == '\n') expected.push_back(static_cast<uint16_t>(skew + i + 1));
        }
        ASSERT_EQ(CountLineFeeds(from, n), expected.size());
        if (skew + n >= 65535) continue;  // starts are 16-bit offsets in a window
        std::vector<uint16_t> starts(n + 1);
        starts.resize(ListLineStarts(base, from, n, starts.data()));
        ASSERT_EQ(starts, expected);
      }
    }
  }
}

}  // namespace
