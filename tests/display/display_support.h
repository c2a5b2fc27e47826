// A test window on the in-memory display that routes paints, sizes, scroll messages and the
// scrolling keys to the display as the main window does, with fixture files in a temporary
// directory and readers for the screen's cells and colours.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/headless/headless.h"

// Normal and inverse colours of the initial settings, as the colours report writes them.
inline const std::string kNormal = "#000000/#FFFFFF";
inline const std::string kInverse = "#FFFFFF/#000000";
// A cell only the background has filled.
inline const std::string kBlank = "#FFFFFF/#FFFFFF";

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes bytes to a fixture file (the name's extension picks text or binary under "Auto
  // detect"), loads it, shows the window and lets its first paint run. With hex, a text
  // document is shown in hex display. A size makes the file that long, holes and then bytes.
  void Open(const std::string& name, const std::string& bytes, bool hex = false, int64_t size = -1);
  // One script line, then every resulting message.
  std::string Run(const std::string& line);

  // Row r of the client area as the screen report writes its cells (between the bars).
  std::string Row(int r);
  // The same without its trailing blanks.
  std::string Text(int r);
  std::vector<std::string> Screen();
  // "#TTTTTT/#BBBBBB" of one cell.
  std::string CellColors(int row, int column);
  // Everything the client area shows, cells and colours.
  std::string Snapshot();
  // What a full repaint at the current top line draws.
  std::string FullRepaint();

  std::unique_ptr<platform::headless::Session> session;
  HWND window = nullptr;
  std::string directory;
};

// Bytes as the screen report escapes them.
std::string Escaped(const std::string& bytes);
// A text of repeated numbered lines: "line 0\n", "line 1\n", ...
std::string NumberedLines(int count);
