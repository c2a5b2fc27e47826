// Random files and random sequences of window operations: every line fetched must be the same
// line cut from the whole file read into memory, and the window must always be a true view of
// the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "tests/fileaccess/fixture_support.h"
#include "tests/line_support.h"

namespace {

using fixture::FileAccessTest;

// Lines of mixed lengths (empty, short, CR LF, some longer than the window), or random bytes;
// dense: lines of at most 4 bytes, so that a file of a few hundred KB has more than 65535.
std::string RandomFile(std::mt19937& random, size_t size, bool lines, bool dense = false) {
  std::string bytes;
  bytes.reserve(size);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> kind(0, 99);
  while (bytes.size() < size) {
    if (!lines) {
      bytes.push_back(static_cast<char>(byte(random)));
      continue;
    }
    const int k = kind(random);
    size_t length = k < 10 ? 0 : k < 80 ? static_cast<size_t>(k) : k < 98 ? 300 + 37 * k : 40000;
    if (dense) length = k % 5;
    for (size_t i = 0; i < length && bytes.size() < size; ++i) {
      bytes.push_back(static_cast<char>('a' + (bytes.size() % 26)));
    }
    if (k % 7 == 0) bytes.push_back('\r');
    bytes.push_back('\n');
  }
  bytes.resize(size);
  return bytes;
}

class DifferentialTest : public FileAccessTest {
 protected:
  // The window holds a run of the file, its LineTable is the one a full scan gives, and
  // firstLine is the line in progress at its first byte.
  void ExpectConsistentWindow(const fixture::Lines& lines) {
    ExpectWindowMatchesFile();
    const uint64_t begin = doc.window.bufferFileOffset;
    if (lines.start.empty()) return;
    const auto after = std::upper_bound(lines.start.begin(), lines.start.end(), begin);
    ASSERT_EQ(doc.window.firstLine, after - lines.start.begin() - 1);
  }

  // What FetchLine must show of a line in the window: from its start (or the window's first
  // byte, for the line in progress there) up to its LF, CR dropped, or the window's end.
  void ExpectLine(const fixture::Lines& lines, int64_t line, const uint8_t* start, int32_t length) {
    const uint64_t begin = doc.window.bufferFileOffset;
    const uint64_t end = begin + static_cast<uint64_t>(doc.window.dataEnd - doc.window.buffer);
    const uint64_t lineStart = lines.start[line];
    const uint64_t shown = std::max(lineStart, begin);
    ASSERT_EQ(OffsetOf(start), shown) << "line " << line;
    if (lineStart < begin) {
      ASSERT_EQ(line, doc.window.firstLine) << "only the line in progress begins earlier";
    }
    ASSERT_LT(shown, end) << "line " << line << " is not in the window";
    uint64_t stop = std::min(lines.end[line], end);
    if (doc.lineBreakText == 1) {
      if (lines.end[line] < end && stop > shown && bytes_[stop - 1] == '\r') --stop;
    } else {
      stop = std::min(end, shown + 80);
    }
    ASSERT_EQ(static_cast<uint64_t>(length), stop - shown) << "line " << line;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(start), static_cast<size_t>(length)),
              bytes_.substr(shown, static_cast<size_t>(length)));
  }

  void Run(uint32_t seed, bool textLines, bool dense = false) {
    std::mt19937 random(seed);
    const size_t sizes[] = {0, 1, 100, 16384, 16385, 32768, 40000, 100000, 250000};
    // Dense files and rows past 65535 need more bytes.
    const size_t denseSizes[2][2] = {{1048576 + 16, 1200000}, {300000, 400000}};
    const size_t size =
        (dense ? denseSizes[textLines ? 1 : 0][random() % 2] : sizes[random() % std::size(sizes)]) +
        (random() % 3 == 0 ? random() % 50 : 0);
    Load(RandomFile(random, size, textLines, dense),
         textLines ? RowScheme::lines : RowScheme::hexRows);
    if (!textLines) doc.lineBreakText = 0;
    const fixture::Lines lines = textLines ? fixture::TextLines(bytes_) : fixture::Rows(bytes_);
    ASSERT_EQ(doc.lineCount, lines.start.size());
    const LineNumber count = doc.lineCount;
    view.pageLines = static_cast<uint16_t>(random() % 40);
    for (int step = 0; step < 300; ++step) {
      const int op = static_cast<int>(random() % 10);
      const int64_t line =
          count == 0 ? 0 : static_cast<int64_t>(random() % static_cast<uint64_t>(count.get() + 2));
      SCOPED_TRACE(testing::Message()
                   << "seed " << seed << " step " << step << " op " << op << " line " << line);
      if (op == 0) {
        SlideForward(doc);
      } else if (op == 1) {
        SlideBackward(doc);
      } else if (op == 2) {
        PositionWindow(doc, LineNumber(line));
      } else if (op == 3) {
        LoadFirstWindow(doc);
      } else {
        // Runs of consecutive lines, as a paint or a print makes them.
        const int direction = static_cast<int>(random() % 2);
        const int64_t first = line;
        for (int64_t l = first; l < first + 5 && l < count.get() + 1; ++l) {
          int32_t length = -1;
          const uint8_t* start = FetchLine(doc, LineNumber(l), &length, direction, view.pageLines);
          if (l >= count) {
            ASSERT_EQ(start, doc.window.dataEnd);
            ASSERT_EQ(length, 0);
          } else {
            ExpectLine(lines, l, start, length);
          }
        }
      }
      ExpectConsistentWindow(lines);
    }
  }
};

TEST_F(DifferentialTest, TextLines) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Run(seed, true);
    if (HasFatalFailure()) return;
  }
}

TEST_F(DifferentialTest, HexRows) {
  for (uint32_t seed = 100; seed <= 120; ++seed) {
    Run(seed, false);
    if (HasFatalFailure()) return;
  }
}

TEST_F(DifferentialTest, PastLine65535) {
  for (uint32_t seed = 200; seed <= 207; ++seed) {
    Run(seed, seed % 4 != 3, true);
    if (HasFatalFailure()) return;
    EXPECT_GT(doc.lineCount, 65535);
  }
}

}  // namespace
