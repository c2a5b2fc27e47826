// Counting a document's display lines into the line index: per block, across the 16-bit
// boundary, and in steps that can be stopped.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "fileaccess/scan.h"
#include "tests/fileaccess/fixture_support.h"
#include "tests/line_support.h"

namespace {

using fixture::FileAccessTest;

// The cumulative block table the index answers, entry by entry.
std::vector<uint64_t> Blocks(const Document& doc) {
  std::vector<uint64_t> out;
  for (uint64_t k = 0; k < doc.window.blockCount; ++k) out.push_back(LinesThroughBlock(doc, k));
  return out;
}

struct CountCase {
  const char* what;
  std::string bytes;
  RowScheme scheme;
  uint16_t lines;
  std::vector<uint64_t> blocks;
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
    EXPECT_EQ(doc.lineCount, c.lines);
    EXPECT_EQ(Blocks(doc), c.blocks);
    EXPECT_EQ(doc.window.documentSize, c.bytes.size());
    // Counting again from wherever the file was left gives the same table.
    EXPECT_EQ(CountLines(doc), c.lines);
    EXPECT_EQ(Blocks(doc), c.blocks);
  }
}

TEST_F(CountLinesTest, ManyBlocksGrowTheTable) {
  // 4 MB of 1023 letters and an LF: one line per KB, far more blocks than 200 entries hold.
  const std::string bytes = fixture::Pattern(4 << 20, 1023);
  Load(bytes, RowScheme::lines);
  EXPECT_EQ(doc.lineCount, 4096);
  ASSERT_EQ(doc.window.blockCount, 257u);  // 128 reads of two halves, then an empty read
  EXPECT_EQ(LinesThroughBlock(doc, 0), 16u);
  EXPECT_EQ(LinesThroughBlock(doc, 255), 4096u);
  EXPECT_EQ(LinesThroughBlock(doc, 256), 4096u);
  EXPECT_EQ(doc.fileSize, int64_t{4} << 20);
}

TEST_F(CountLinesTest, DocumentsBeyond65535LinesAreWhole) {
  struct Case {
    const char* what;
    std::string bytes;
    RowScheme scheme;
    int64_t lines;
  };
  const Case cases[] = {
      {"65535 LFs", std::string(65535, '\n'), RowScheme::lines, 65535},
      {"65535 LFs and a last line", std::string(65535, '\n') + "abc", RowScheme::lines, 65536},
      {"70000 short lines", fixture::Pattern(140000, 1), RowScheme::lines, 70000},
      {"200000 LFs", std::string(200000, '\n'), RowScheme::lines, 200000},
      {"65535 rows", std::string(65535 * 16, 'r'), RowScheme::hexRows, 65535},
      {"one byte more", std::string(65535 * 16 + 1, 'r'), RowScheme::hexRows, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.bytes, c.scheme);
    EXPECT_EQ(doc.lineCount, c.lines);
    EXPECT_EQ(doc.window.documentSize, c.bytes.size());
    for (uint64_t k = 1; k < doc.window.blockCount; ++k) {
      EXPECT_LE(LinesThroughBlock(doc, k - 1), LinesThroughBlock(doc, k));
    }
    // The last line is reachable and starts where the bytes say.
    const LineNumber last = doc.lineCount - 1;
    int32_t length = -1;
    const uint8_t* at = FetchLine(doc, last, &length, 1, view.pageLines);
    ASSERT_NE(at, nullptr);
    const uint64_t offset =
        doc.window.bufferFileOffset + static_cast<uint64_t>(at - doc.window.buffer);
    uint64_t expected = 0;
    if (c.scheme == RowScheme::hexRows) {
      expected = static_cast<uint64_t>(last.get()) * 16;
    } else {
      const size_t lf = c.bytes.rfind('\n', c.bytes.size() - 2);
      expected =
          c.bytes.back() == '\n' ? (lf == std::string::npos ? 0 : lf + 1) : c.bytes.rfind('\n') + 1;
    }
    EXPECT_EQ(offset, expected);
    EXPECT_EQ(LineFileOffset(doc, last), FileOffset(static_cast<int64_t>(expected)));
    while (SlideForward(doc) >= 0) {
    }
    EXPECT_EQ(doc.window.bufferFileOffset + (doc.window.dataEnd - doc.window.buffer),
              c.bytes.size());
  }
}

TEST_F(CountLinesTest, StepsGrowTheCountAndStopWhereTheyStand) {
  // 64 blocks of 16 lines of 1024 bytes.
  const std::string bytes = fixture::Pattern(1 << 20, 1023);
  Load(bytes, RowScheme::lines);
  ASSERT_EQ(doc.lineCount, 1024);
  StartCount(doc);
  EXPECT_EQ(doc.window.countDone, 0);
  EXPECT_TRUE(CountStep(doc, 2));
  // Two blocks counted: their 32 LFs and the line in progress after them.
  EXPECT_EQ(doc.lineCount, 33);
  EXPECT_TRUE(CountStep(doc, 10));
  EXPECT_EQ(doc.lineCount, 193);
  StopCount(doc);
  EXPECT_EQ(doc.window.countDone, 1);
  EXPECT_EQ(doc.lineCount, 192);  // the counted bytes end with an LF
  EXPECT_EQ(doc.window.documentSize, 12u * 16384);
  EXPECT_FALSE(CountStep(doc, 1));
  // A whole count again reaches the end.
  EXPECT_EQ(CountLines(doc), LineNumber(1024));
}

TEST_F(CountLinesTest, AStoppedCountGoesOnFromWhereItStood) {
  // 1 MB of 1024-byte lines, and the same with a last line of no LF that a stop would cut.
  struct Case {
    const char* what;
    std::string bytes;
    uint64_t stepBlocks;
    int64_t lines;
  };
  const std::string lines = fixture::Pattern(1 << 20, 1023);
  const Case cases[] = {
      {"stopped after the first window", lines, 2, 1024},
      {"stopped after 12 blocks", lines, 12, 1024},
      {"stopped on the last whole block", lines, 63, 1024},
      {"a last line without LF", lines + std::string(200, 'z'), 64, 1025},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.bytes, RowScheme::lines);
    const LineNumber whole = doc.lineCount;
    ASSERT_EQ(whole, LineNumber(c.lines));
    StartCount(doc);
    ASSERT_TRUE(CountStep(doc, c.stepBlocks));
    StopCount(doc);
    EXPECT_EQ(doc.window.countStopped, 1);
    EXPECT_EQ(doc.window.documentSize, c.stepBlocks * 16384);  // lines of 1024 bytes
    ASSERT_TRUE(ResumeCount(doc));
    EXPECT_EQ(doc.window.countDone, 0);
    EXPECT_EQ(doc.window.countStopped, 0);
    EXPECT_FALSE(ResumeCount(doc));  // nothing stopped waits any more
    CountRest(doc);
    EXPECT_EQ(doc.lineCount, whole);
    EXPECT_EQ(doc.window.documentSize, c.bytes.size());
    // Lines past the stop lie where the bytes say, and read whole.
    for (int64_t line : {int64_t{0}, c.lines / 2, c.lines - 1}) {
      EXPECT_EQ(LineFileOffset(doc, LineNumber(line)), FileOffset(line * 1024)) << line;
    }
    int32_t length = 0;
    const uint8_t* last = FetchLine(doc, whole - 1, &length, 1, 1);
    const std::string tail = c.bytes.substr(static_cast<size_t>((c.lines - 1) * 1024));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(last), static_cast<size_t>(length)),
              tail.substr(0, tail.find('\n')));
  }
}

TEST_F(CountLinesTest, OnlyAStoppedCountResumes) {
  Load(fixture::Pattern(1 << 20, 1023), RowScheme::lines);
  EXPECT_FALSE(ResumeCount(doc));  // counted whole
  StartCount(doc);
  ASSERT_TRUE(CountStep(doc, 4));
  EXPECT_FALSE(ResumeCount(doc));  // still running
  StopCount(doc);
  StartCount(doc);  // a new count forgets the stopped one
  EXPECT_FALSE(ResumeCount(doc));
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
