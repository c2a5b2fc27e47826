// The window operations on small fixture files: loading, sliding, positioning, fetching lines
// and the lookups between lines and addresses.
#include "fileaccess/filewindow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fileaccess/document.h"
#include "fileaccess/loading.h"
#include "tests/fileaccess/fixture_support.h"
#include "tests/line_support.h"

namespace {

using fixture::FileAccessTest;

class FileWindowTest : public FileAccessTest {
 protected:
  std::string Fetch(uint16_t line, int direction = 1) {
    int32_t length = -1;
    const uint8_t* start = FetchLine(doc, LineNumber(line), &length, direction, view.pageLines);
    EXPECT_GE(length, 0);
    EXPECT_LE(start + length, doc.window.dataEnd);
    return std::string(reinterpret_cast<const char*>(start), static_cast<size_t>(length));
  }
  uint32_t DataLength() const {
    return static_cast<uint32_t>(doc.window.dataEnd - doc.window.buffer);
  }
  std::vector<uint16_t> Table() const {
    std::vector<uint16_t> entries;
    for (uint32_t j = 0; doc.window.LineTable[j] != kLineTableEnd; ++j) {
      entries.push_back(doc.window.LineTable[j]);
    }
    return entries;
  }
};

TEST_F(FileWindowTest, EmptyFileHasNoLines) {
  Load("", RowScheme::lines);
  EXPECT_EQ(LoadFirstWindow(doc), 0);
  EXPECT_EQ(doc.window.dataEnd, doc.window.buffer);
  EXPECT_EQ(doc.window.LineTable[0], kLineTableEnd);
  EXPECT_EQ(SlideForward(doc), -1);
  int32_t length = -1;
  EXPECT_EQ(FetchLine(doc, LineNumber(0), &length, 1, view.pageLines), doc.window.dataEnd);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(LineAtAddress(doc, doc.window.buffer), 0);
}

TEST_F(FileWindowTest, FirstWindowAndSlidesBySize) {
  struct Case {
    size_t size;
    uint32_t upperBlock;
    uint32_t length;
    int32_t slide;        // SlideForward's answer after the load
    uint32_t slidLength;  // the data after that slide
  };
  const Case cases[] = {
      {100, 0, 100, -1, 100},  // the upper half is never used
      {16384, 0, 16384, -1, 16384}, {16385, 1, 16385, -1, 16385},
      {32768, 1, 32768, -1, 32768}, {40000, 1, 32768, 2, 16384 + 40000 - 32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Load(fixture::Pattern(c.size, 99), RowScheme::lines);
    EXPECT_EQ(doc.window.upperBlock, c.upperBlock);
    EXPECT_EQ(DataLength(), c.length);
    EXPECT_EQ(doc.window.bufferFileOffset, 0u);
    EXPECT_EQ(SlideForward(doc), c.slide);
    EXPECT_EQ(DataLength(), c.slidLength);
    ExpectWindowMatchesFile();
  }
}

TEST_F(FileWindowTest, LineLengthsDropOnlyTheCrBeforeTheLf) {
  Load("abc\r\nx\r\n\nmid\rcr\n\r\nlast\r", RowScheme::lines);
  const std::vector<std::string> expected = {"abc", "x", "", "mid\rcr", "", "last\r"};
  ASSERT_EQ(doc.lineCount, expected.size());
  for (uint16_t line = 0; line < expected.size(); ++line) {
    EXPECT_EQ(Fetch(line), expected[line]) << "line " << line;
  }
  // Past the last line: the end of the data, nothing to show.
  int32_t length = -1;
  EXPECT_EQ(FetchLine(doc, LineNumber(6), &length, 1, view.pageLines), doc.window.dataEnd);
  EXPECT_EQ(length, 0);
}

TEST_F(FileWindowTest, LongLineIsShownUpToTheWindowsEnd) {
  Load(std::string(40000, 'a') + "\nb", RowScheme::lines);
  EXPECT_EQ(Fetch(0, 0), std::string(32768, 'a'));
  EXPECT_EQ(Fetch(1, 0), "b");  // not in the window: positioned on first
  ExpectWindowMatchesFile();
}

TEST_F(FileWindowTest, LineInProgressIsShownFromTheBlockBoundary) {
  // Lines of 300 bytes do not divide 16384: block 5 begins in the middle of a line.
  Load(fixture::Pattern(16384 * 8, 299), RowScheme::lines);
  const uint16_t inBlock6 = static_cast<uint16_t>((16384 * 6 + 100) / 300);
  PositionWindow(doc, LineNumber(inBlock6));
  ASSERT_EQ(doc.window.upperBlock, 6u);
  const uint16_t inProgress = static_cast<uint16_t>(16384 * 5 / 300);
  EXPECT_EQ(doc.window.firstLine, inProgress);
  const uint64_t lineEnd = (inProgress + 1) * 300 - 1;
  EXPECT_EQ(Fetch(inProgress, 0), bytes_.substr(16384 * 5, lineEnd - 16384 * 5));
  EXPECT_EQ(Fetch(inBlock6, 0), bytes_.substr(inBlock6 * 300, 299));
  ExpectWindowMatchesFile();
}

TEST_F(FileWindowTest, PositionBackToTheStart) {
  Load(fixture::Pattern(16384 * 6, 99), RowScheme::lines);
  struct Case {
    uint32_t from;   // the window's upper block before
    uint32_t after;  // and after PositionWindow(doc, 0)
  };
  for (const Case c : {Case{3, 1}, Case{2, 1}, Case{5, 1}}) {
    SCOPED_TRACE(c.from);
    LoadFirstWindow(doc);
    while (doc.window.upperBlock < c.from) ASSERT_GT(SlideForward(doc), 0);
    doc.window.scrollDirection = 0;
    PositionWindow(doc, LineNumber(0));
    EXPECT_EQ(doc.window.upperBlock, c.after);
    EXPECT_EQ(doc.window.firstLine, 0);
    EXPECT_EQ(doc.window.bufferFileOffset, 0u);
    // A reload of the first window also sets the direction; a slide does not.
    EXPECT_EQ(doc.window.scrollDirection, c.from > 2 ? 1 : 0);
    EXPECT_EQ(Fetch(0), bytes_.substr(0, 99));
    ExpectWindowMatchesFile();
  }
}

TEST_F(FileWindowTest, PositionOnTheLastBlockLoadsItDirectly) {
  Load(fixture::Pattern(16384 * 7 + 5000, 99), RowScheme::lines);
  const LineNumber last = doc.lineCount - 1;
  PositionWindow(doc, LineNumber(last));
  EXPECT_EQ(doc.window.upperBlock, doc.window.blockCount - 1);
  EXPECT_EQ(doc.window.bufferFileOffset, uint64_t{kBlockSize} * (doc.window.blockCount - 2));
  EXPECT_EQ(doc.window.firstLine,
            static_cast<int64_t>(LinesThroughBlock(doc, doc.window.blockCount - 3)));
  ExpectWindowMatchesFile();
  // Again while the last block is in the upper half: nothing is read.
  doc.window.buffer[0] ^= 0xFF;
  PositionWindow(doc, LineNumber(last));
  EXPECT_NE(doc.window.buffer[0], static_cast<uint8_t>(bytes_[doc.window.bufferFileOffset]));
  doc.window.buffer[0] ^= 0xFF;
  EXPECT_EQ(Fetch(static_cast<uint16_t>(last.get())),
            bytes_.substr(static_cast<uint64_t>(last.get()) * 100));
}

TEST_F(FileWindowTest, LineThatBeginsANewBlockIsNotShownEmpty) {
  // 128 lines of 128 bytes per block: every block ends with an LF.
  Load(fixture::Pattern(16384 * 5, 127), RowScheme::lines);
  for (int direction : {0, 1}) {
    SCOPED_TRACE(direction);
    LoadFirstWindow(doc);
    PositionWindow(doc,
                   LineNumber(384));  // the first line of block 3: at the end of blocks 1 and 2
    EXPECT_EQ(Fetch(384, direction), bytes_.substr(384 * 128, 127));
  }
}

TEST_F(FileWindowTest, HexRowsOfAShortFile) {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<char>(0x80 + i));
  Load(bytes, RowScheme::hexRows);
  EXPECT_EQ(doc.lineBreakText, 0);
  EXPECT_EQ(Table(), (std::vector<uint16_t>{0, 16, 32, 48, 64, 80, 96, 112}));
  EXPECT_EQ(doc.lineCount, 7);
  EXPECT_EQ(Fetch(0), bytes.substr(0, 80));  // at most 80, the caller cuts to 16
  EXPECT_EQ(Fetch(6), bytes.substr(96));
  EXPECT_EQ(LongestLineWidth(doc, view.hexDisplay == 1), 77);  // hex display
}

TEST_F(FileWindowTest, LineAtAddressAndLineStart) {
  Load("ab\ncd\nef", RowScheme::lines);
  const uint16_t expected[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2};
  for (size_t offset = 0; offset < std::size(expected); ++offset) {
    EXPECT_EQ(LineAtAddress(doc, doc.window.buffer + offset), expected[offset]) << offset;
  }
  EXPECT_EQ(LineStart(doc, LineNumber(2)), doc.window.buffer + 6);
  EXPECT_EQ(doc.window.lineBufferOffset, 6u);
  // No entry for a line past the last: the end of the data, never beyond.
  EXPECT_EQ(LineStart(doc, LineNumber(3)), doc.window.dataEnd);
}

TEST_F(FileWindowTest, LongestLineWidth) {
  struct Case {
    std::string bytes;
    uint16_t width;
  };
  const Case cases[] = {
      {"ab\nabcd\r\nx", 6},  // CR and LF count
      {"ab\nabcdefgh", 8},   // the last line, the end of the file in the window
      {std::string(20000, 'a') + "\n" + std::string(50000, 'b'), 20001},
      {std::string(50000, 'a'), 32768},  // one line longer than the window: what it holds
      {std::string(10000, 'a') + "\n" + std::string(40000, 'b'), 22767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20));
    Load(c.bytes, RowScheme::lines);
    EXPECT_EQ(LongestLineWidth(doc, view.hexDisplay == 1), c.width);
  }
  doc.lineBreakText = 0;
  EXPECT_EQ(LongestLineWidth(doc, view.hexDisplay == 1), 80);
}

TEST_F(FileWindowTest, FileThatChangesWhileOpenNeverReadsOutside) {
  Load(fixture::Pattern(16384 * 10, 50), RowScheme::lines);
  const LineNumber lines = doc.lineCount;
  struct Change {
    const char* what;
    void (*apply)(const std::string& path);
  };
  const Change changes[] = {
      {"shrinks", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 20000), 0); }},
      {"empties", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 0), 0); }},
      {"grows", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 16384 * 30), 0); }},
      {"removed", [](const std::string& p) { ASSERT_EQ(unlink(p.c_str()), 0); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply(path_);
    const int64_t starts[] = {lines.get() - 1, 0, lines.get() / 2, 3000};
    for (int64_t line : starts) {
      PositionWindow(doc, LineNumber(line));
      for (int64_t l = line; l < line + 40 && l < lines.get(); ++l) {
        int32_t length = -1;
        const uint8_t* start = FetchLine(doc, LineNumber(l), &length, l % 2, view.pageLines);
        ASSERT_GE(start, doc.window.buffer);
        ASSERT_GE(length, 0);
        ASSERT_LE(start + length, doc.window.dataEnd);
        ASSERT_LE(doc.window.dataEnd, doc.window.buffer + kWindowSize);
      }
      while (SlideForward(doc) >= 0) ASSERT_LE(DataLength(), kWindowSize);
      while (doc.window.upperBlock >= 2) SlideBackward(doc);
      const LineNumber at = LineAtAddress(doc, doc.window.dataEnd);
      EXPECT_GE(at, doc.window.firstLine);
    }
    Load(fixture::Pattern(16384 * 10, 50), RowScheme::lines);
  }
}

// Bytes at any offset come out as the file holds them, whether the window holds them or not,
// and never past the document's end.
TEST_F(FileWindowTest, ReadDocumentBytesAtAnyOffset) {
  Load(fixture::Pattern(16384 * 5 + 100, 37), RowScheme::lines);
  const int64_t size = static_cast<int64_t>(bytes_.size());
  struct Case {
    int64_t offset;
    size_t count;
  };
  const Case cases[] = {{0, 10},        {16380, 10},      {32760, 20},       {16384 * 4, 300},
                        {size - 5, 50}, {size, 4},        {size + 9, 4},     {-1, 4},
                        {0, 0},         {100, 16384 * 3}, {16384 * 2 - 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    std::vector<uint8_t> got(c.count + 1, 0xEE);
    const size_t n = ReadDocumentBytes(doc, FileOffset(c.offset), got.data(), c.count);
    const int64_t from = std::clamp<int64_t>(c.offset, 0, size);
    const size_t expected =
        c.offset < 0 ? 0 : static_cast<size_t>(std::min<int64_t>(c.count, size - from));
    ASSERT_EQ(n, expected);
    EXPECT_EQ(std::string(got.begin(), got.begin() + static_cast<ptrdiff_t>(n)),
              bytes_.substr(static_cast<size_t>(from), n));
    EXPECT_EQ(got[n], 0xEE);
  }
}

}  // namespace
