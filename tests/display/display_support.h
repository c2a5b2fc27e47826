// The display through the real main window on the in-memory display: the viewer started on a
// fixture file as its command line, so that paints, sizes, scroll messages and keys take the
// program's own routing, with readers for the screen's cells and colours.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/api.h"
#include "tests/support/viewer_fixture.h"

// Normal and inverse colours of the initial settings, as the colours report writes them.
inline const std::string kNormal = "#000000/#FFFFFF";
inline const std::string kInverse = "#FFFFFF/#000000";
// A cell only the background has filled.
inline const std::string kBlank = "#FFFFFF/#FFFFFF";

class DisplayTest : public qvtest::ViewerSessionTest {
 protected:
  // Writes bytes to a fixture file (the name's extension picks text or binary under "Auto
  // detect") and starts the viewer on it, its lines all counted and its first page painted.
  // With hex, a text document is then switched to hex display by its menu command. A size
  // makes the file that long, holes and then bytes.
  void Open(const std::string& name, const std::string& bytes, bool hex = false, int64_t size = -1);
  // One script line, then every resulting message.
  std::string Run(const std::string& line) { return session_->Run(line); }
  // The command's menu item chosen.
  std::string Command(int command) { return Run("command " + std::to_string(command)); }
  HWND window() const { return viewer.shell.mainWindow; }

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
};

// Bytes as the screen report escapes them.
std::string Escaped(const std::string& bytes);
// A text of repeated numbered lines: "line 0\n", "line 1\n", ...
std::string NumberedLines(int count);
