// A text line longer than a block is shown from its first byte: neither the look-ahead of a
// page being painted nor a return to it from further on leaves only its later part in view.
#include <string>

#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "tests/fileaccess/fixture_support.h"
#include "tests/line_support.h"

namespace {

class LongLineTest : public fixture::FileAccessTest {
 protected:
  // A first line of 20005 bytes, then lines of 1000 bytes: the first two blocks hold fewer
  // line starts than a page, so painting the first page slides the window forward.
  void SetUp() override {
    fixture::FileAccessTest::SetUp();
    std::string bytes = "START" + std::string(20000, 'x') + "\n";
    for (int i = 0; i < 40; ++i) bytes += "L" + std::to_string(i) + std::string(996, 'y') + "\n";
    Load(bytes, RowScheme::lines);
    view.pageLines = 32;
  }

  std::string Fetch(uint16_t line, int direction) {
    int32_t length = 0;
    const uint8_t* at = FetchLine(doc, LineNumber(line), &length, direction, view.pageLines);
    return std::string(reinterpret_cast<const char*>(at), static_cast<size_t>(length));
  }
};

TEST_F(LongLineTest, ThePagesFirstLineKeepsItsStartThroughTheLookAhead) {
  PositionWindow(doc, LineNumber(0));
  EXPECT_EQ(Fetch(0, 1).substr(0, 6), "STARTx");
  // The next lines are still fetched whole, the window moving on for them.
  for (uint16_t line = 1; line < 32; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Fetch(line, 1), "L" + std::to_string(line - 1) + std::string(996, 'y'));
  }
  ExpectWindowMatchesFile();
}

TEST_F(LongLineTest, PositioningOnTheLineFromFurtherOnBringsBackItsStart) {
  // Two slides forward: line 0 is then the window's first line, seen from byte 16384 on.
  ASSERT_GE(SlideForward(doc), 0);
  ASSERT_EQ(doc.window.upperBlock, 2u);
  ASSERT_EQ(doc.window.firstLine, 0);
  PositionWindow(doc, LineNumber(0));
  EXPECT_EQ(doc.window.bufferFileOffset, 0u);
  EXPECT_EQ(Fetch(0, 0).substr(0, 6), "STARTx");
  ExpectWindowMatchesFile();
}

}  // namespace
