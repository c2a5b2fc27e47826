// A hit past the window leaves the window on the block of the hit's last byte, whether the
// blocks past the window were searched one or two at a time: an occurrence inside a block, one
// across the boundary between the two blocks of a read, and one across the boundary to the
// next read.
#include <string>

#include "tests/line_support.h"
#include "tests/support/viewer_fixture.h"

namespace {

class StreamWindow : public qvtest::ViewerTest {};

TEST_F(StreamWindow, AHitPastTheWindowLeavesItOnTheBlockOfTheHitsLastByte) {
  const std::string needle = "ZQXJZQXJQ";
  // Offsets of the needle's first byte; the window starts on blocks 0 and 1.
  const uint64_t cases[] = {
      2 * kBlockSize + 100,  // inside the first block read
      3 * kBlockSize - 4,    // across the two blocks of the first read
      3 * kBlockSize + 500,  // inside its second block
      4 * kBlockSize - 4,    // across into the second read
      5 * kBlockSize - 9,    // ending on the second read's first block's last byte
      7 * kBlockSize - 1,    // starting on the last byte of a read
  };
  for (const uint64_t at : cases) {
    SCOPED_TRACE(at);
    std::string bytes;
    while (bytes.size() < 9 * kBlockSize) bytes += "abcdefghij klmnop qrstuvw xyz 0123456789\n";
    bytes.replace(at, needle.size(), needle);
    Open(bytes);
    size_t line = 0;
    for (uint64_t i = 0; i < at; ++i) line += bytes[i] == '\n';
    viewer.search.searchForward = 1;
    for (const int fold : {0, 1}) {
      viewer.search.ignoreCase = fold;
      PositionWindow(viewer.document, LineNumber(0));
      ASSERT_EQ(viewer.document.window.upperBlock, 1u);
      EXPECT_EQ(FindLine(viewer.shell.mainWindow, viewer.document, viewer.search, needle.c_str(),
                         LineNumber(0)),
                static_cast<int64_t>(line));
      const uint32_t last = static_cast<uint32_t>((at + needle.size() - 1) / kBlockSize);
      EXPECT_EQ(viewer.document.window.upperBlock, last);
      EXPECT_EQ(viewer.document.window.bufferFileOffset,
                static_cast<uint64_t>(last - 1) * kBlockSize);
    }
  }
}

}  // namespace
