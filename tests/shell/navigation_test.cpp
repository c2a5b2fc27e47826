// Getting around and keeping up, through the real main window on the in-memory display: Go To
// in both displays with every kind of bad input, Reload and Follow End over files that grow,
// shrink, are replaced or vanish between lines, the recent files through the profile, and
// dropped files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fileaccess/filewindow.h"
#include "platform/core/backend.h"
#include "platform/headless/headless.h"
#include "resources/qvdlg.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "tests/support/viewer_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::Session;

// "line 1\n" ... "line N\n".
std::string NumberedLines(int count, const char* word = "line") {
  std::string s;
  for (int i = 1; i <= count; ++i) s += std::string(word) + " " + std::to_string(i) + "\n";
  return s;
}

bool Has(const std::string& output, const std::string& piece) {
  return output.find(piece) != std::string::npos;
}

// The tests drive the viewer with script lines and then read its state and the reported screen. A
// dialog runs to its end within the line that opens it, so its answers have to be queued
// beforehand.
class Navigation : public qvtest::ViewerSessionTest {
 protected:
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the next script line looks at it.
  void Append(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
  }
  // The path gets new contents in a new file, as an editor that saves by renaming does.
  void Replace(const std::string& path, const std::string& bytes) {
    // Renaming puts another file under the path instead of changing the old one's bytes. A
    // replacement of equal size can thus be made, which a check of the size alone would not
    // notice.
    const std::string fresh = WriteFile("fresh.tmp", bytes);
    fs::rename(fresh, path);
  }
  // Runs line with lines queued for the dialogs and message boxes it opens.
  std::string Run(const std::string& line, const std::vector<std::string>& queued = {}) {
    // The queue is filled first, in the order the dialogs and boxes will ask.
    for (const std::string& q : queued) session_->Queue(q);
    return session_->Run(line);
  }
  // Go To with text and OK, for a text the dialog takes.
  std::string GoTo(const std::string& text) {
    // Command 140 is Go To, control 411 its text field and button 1 its OK.
    return Run("command 140", {"settext 411 \"" + text + "\"", "click 1"});
  }
  // The same for a text it refuses: the message box is answered, then Cancel.
  std::string GoToRefused(const std::string& text) {
    // The order follows the screen: OK brings up the message box, and once that is answered the
    // dialog is still open, so it needs a Cancel of its own to let the line end.
    return Run("command 140", {"settext 411 \"" + text + "\"", "click 1", "answer ok", "click 2"});
  }
  std::string Row(int row) {
    return session_->Run("screen " + std::to_string(row) + " " + std::to_string(row));
  }
  // The row as the screen reports it starts with text and a blank.
  ::testing::AssertionResult RowShows(int row, const std::string& text) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d| ", row);
    const std::string wanted = std::string(number) + text + " ";
    const std::string shown = Row(row);
    if (shown.compare(0, wanted.size(), wanted) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "row " << row << " is \"" << shown << "\", not \"" << wanted << "...\"";
  }
  // The highest top line that still fills the page; 0 when the whole file fits on one. With 100
  // lines and a page of 20 it would be 80.
  int64_t LastPageTop() {
    return std::max<int64_t>(0, viewer.document.lineCount.get() - viewer.view.pageLines);
  }
  // The viewer writes its profile at exit, so this is read after command 102. A file that cannot
  // be opened gives an empty string.
  std::string ProfileText() {
    std::ifstream in(dir_ / "quilvane.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

// Go To ---------------------------------------------------------------------------------------

TEST_F(Navigation, GoToPutsTheLineOnTopAsNearAsTheEndAllowsAndDrawsItInvertedOnce) {
  Start(WriteFile("hundred.txt", NumberedLines(100)));
  // With more than 10 lines to a page, the cases "100" and "0099" lie past the last page's top, so
  // they test the clamped top as well.
  ASSERT_GT(viewer.view.pageLines, 10);
  struct Case {
    const char* text;
    int64_t line;  // counted from 0
  };
  const Case cases[] = {{"50", 49}, {"1", 0}, {" 7\t", 6}, {"100", 99}, {"0099", 98}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string out = GoTo(c.text);
    EXPECT_TRUE(Has(out, "dialog GOTOLINE closed 1")) << out;
    EXPECT_FALSE(Has(out, "messagebox")) << out;
    const int64_t top = std::min(c.line, LastPageTop());
    EXPECT_EQ(viewer.view.topLine.get(), top);
    EXPECT_EQ(viewer.view.foundLine.get(), c.line);
    EXPECT_TRUE(RowShows(0, "line " + std::to_string(top + 1)));
    // The line is inverted on this paint only.
    const int row = static_cast<int>(c.line - top);
    // White on black is the inverted pair. Asking for the colors of one row proves that the line
    // found is the inverted one, not just some line on the page.
    const std::string colors = session_->Run("colors " + std::to_string(row));
    EXPECT_TRUE(Has(colors, "#FFFFFF/#000000")) << colors;
  }
  Run("key Down");
  Run("key Up");
  EXPECT_FALSE(Has(session_->Run("colors"), "#FFFFFF/#000000"));
}

TEST_F(Navigation, GoToReachesLinesPastTheSixteenBitRangeAndTheLastLine) {
  Start(WriteFile("many.txt", NumberedLines(70000)));
  GoTo("65537");
  EXPECT_EQ(viewer.view.topLine.get(), 65536);
  EXPECT_EQ(viewer.view.foundLine.get(), 65536);
  EXPECT_TRUE(RowShows(0, "line 65537"));
  GoTo("70000");
  EXPECT_EQ(viewer.view.foundLine.get(), 69999);
  EXPECT_EQ(viewer.view.topLine.get(), LastPageTop());
  // bottomLine is the line after the last one shown, so at the end of the file it equals
  // lineCount.
  EXPECT_EQ(viewer.view.bottomLine.get(), 70000);
  EXPECT_TRUE(Has(GoToRefused("70001"), "There is no line 70001; the file has 70000 lines."));
}

TEST_F(Navigation, GoToRefusesWhatIsNoLineAndTheViewStays) {
  Start(WriteFile("hundred.txt", NumberedLines(100)));
  GoTo("20");
  Run("key Down");  // the found line is no longer inverted
  struct Case {
    const char* text;
    const char* message;
  };
  // A number too large for 64 bits is still a line the file does not have, and the message repeats
  // it as typed. A sign, a decimal point or a 0x prefix makes the text no line number at all.
  const Case cases[] = {
      {"0", "There is no line 0; the file has 100 lines."},
      {"101", "There is no line 101; the file has 100 lines."},
      {"99999999999999999999999",
       "There is no line 99999999999999999999999; the file has 100 lines."},
      {"abc", "\\\"abc\\\" is not a line number."},
      {"-5", "\\\"-5\\\" is not a line number."},
      {"1.5", "\\\"1.5\\\" is not a line number."},
      {"0x10", "\\\"0x10\\\" is not a line number."},
      {"", "Enter a line number to go to."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string out = GoToRefused(c.text);
    // The report escapes the message's own quotes. The plain quote at each end makes the whole
    // message count, not a part of it.
    EXPECT_TRUE(Has(out, std::string("text=\"") + c.message + "\"")) << out;
    // The dialog stayed for another try, and Cancel closed it.
    EXPECT_TRUE(Has(out, "dialog GOTOLINE closed 0")) << out;
    EXPECT_EQ(viewer.view.topLine.get(), 20);
    EXPECT_EQ(viewer.view.foundLine.get(), 19);
    EXPECT_TRUE(RowShows(0, "line 21"));
  }
}

TEST_F(Navigation, GoToInHexDisplayTakesAHexOffsetAndPutsItsRowOnTop) {
  std::string bytes;
  // 4096 bytes make 256 rows of 16, and a byte's value is the low half of its offset's last four
  // hex digits.
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(i & 0xFF);
  Start(WriteFile("rows.bin", bytes));
  ASSERT_EQ(viewer.view.hexDisplay, 1);
  struct Case {
    const char* text;
    int64_t row;
  };
  // The row is the offset divided by 16: 1ff is 511, in row 31, and FFF is 4095, in row 255, the
  // last. The prefix is optional, and both it and the digits may be in either case, so "a" is
  // offset 10, in row 0.
  const Case cases[] = {{"0x100", 16}, {"1ff", 31}, {"0X0", 0}, {"FFF", 255}, {"a", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string out = GoTo(c.text);
    EXPECT_TRUE(Has(out, "dialog GOTOLINE closed 1")) << out;
    EXPECT_EQ(viewer.view.topLine.get(), std::min(c.row, LastPageTop()));
    EXPECT_EQ(viewer.view.foundLine.get(), c.row);
  }
  GoTo("0x100");
  char offset[16];
  // Row 16 starts at 0x100, where the byte values begin again at 00.
  std::snprintf(offset, sizeof offset, "00| %06x  ", 0x100);
  EXPECT_EQ(Row(0).rfind(std::string(offset) + "00 01 02", 0), 0u) << Row(0);

  struct Bad {
    const char* text;
    const char* message;
  };
  // 0x1000 equals the file's size and is therefore the first offset refused; the message names the
  // last one that exists. A prefix without digits is no offset either.
  const Bad bad[] = {
      {"0x1000", "There is no offset 0x1000; the file's last offset is 0xFFF."},
      {"0x", "\\\"0x\\\" is not a hexadecimal offset."},
      {"12g", "\\\"12g\\\" is not a hexadecimal offset."},
      {"", "Enter a hexadecimal offset to go to."},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.text);
    const std::string out = GoToRefused(c.text);
    EXPECT_TRUE(Has(out, std::string("text=\"") + c.message + "\"")) << out;
    // The top is still the row that Go To 0x100 left there.
    EXPECT_EQ(viewer.view.topLine.get(), 16);
  }
}

TEST_F(Navigation, GoToAnOffsetOfATextDocumentInHexDisplayShowsTheRowHoldingIt) {
  // Lines 1 to 9 are 7 bytes, the next ones 8: 0x13 lies in line 3 (from 0x0E) and 0x41 in
  // line 10 (from 0x3F); each goes on top with the offset's own row first.
  Start(WriteFile("hundred.txt", NumberedLines(100)));
  // Hex Display of a text document keeps its lines: topLine goes on counting text lines, each
  // shown as one or more hex rows.
  Run("command 117");
  GoTo("0x13");
  EXPECT_EQ(viewer.view.topLine.get(), 2);
  EXPECT_EQ(Row(0).rfind("00| 000010  ", 0), 0u) << Row(0);
  GoTo("0x41");
  EXPECT_EQ(viewer.view.topLine.get(), 9);
  EXPECT_EQ(Row(0).rfind("00| 000040  ", 0), 0u) << Row(0);
}

TEST_F(Navigation, GoToAnOffsetFarIntoATextDocumentFindsItsLineAcrossBlocks) {
  const std::string text = NumberedLines(9000);  // about 86 KB: five 16 KB blocks and more
  Start(WriteFile("long.txt", text));
  Run("command 117");
  // With 16 KB blocks these are 16 bytes before the end of the first block, the first byte of the
  // second, and places inside the third and the fifth.
  for (const size_t offset : {size_t{0x3FF0}, size_t{0x4000}, size_t{0x8123}, size_t{0x10005}}) {
    SCOPED_TRACE(offset);
    char hex[32];
    std::snprintf(hex, sizeof hex, "%zx", offset);
    GoTo(hex);
    // The line holding the offset.
    const int64_t line = std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n');
    // The line ends before the offset count the lines already finished, which is the number from 0
    // of the line holding it. The last offset still has over 20000 bytes after it, so the end of
    // the file does not clamp the top.
    EXPECT_EQ(viewer.view.foundLine.get(), line);
    EXPECT_EQ(viewer.view.topLine.get(), line);
    char row[32];
    // Clearing the low four bits gives the start of the row: 0x8123 becomes 0x8120.
    std::snprintf(row, sizeof row, "00| %06zx  ", offset & ~size_t{15});
    EXPECT_EQ(Row(0).rfind(row, 0), 0u) << Row(0);
  }
}

TEST_F(Navigation, GoToNeedsADocumentAndSaysSoForAnEmptyOne) {
  Start("");
  EXPECT_TRUE(Has(Run("menu 5"), "item 140 \"&Go To...  Ctrl+G\" grayed"));
  // The shortcut has to respect the grayed item too: no dialog may open without a document.
  EXPECT_FALSE(Has(Run("key Ctrl+G"), "dialog"));
  // A second start within one test needs the first viewer closed and a new session in place.
  CloseViewer();
  NewSession();
  Start(WriteFile("empty.txt", ""));
  // An empty file counts as a loaded document, so Go To opens, but there is no line it could
  // accept.
  EXPECT_TRUE(Has(GoToRefused("1"), "text=\"There is no line 1; the file is empty.\""));
  EXPECT_TRUE(Has(Run("key Ctrl+G", {"click 2"}), "dialog GOTOLINE"));
}

// Reload --------------------------------------------------------------------------------------

TEST_F(Navigation, ReloadKeepsTheTopTheDisplayAndTheMarkWhereTheyStillLieInTheFile) {
  const std::string path = WriteFile("log.txt", NumberedLines(100));
  Start(path);
  GoTo("20");
  viewer.view.mark.markFirst = LineNumber(4);
  viewer.view.mark.markLast = LineNumber(8);
  viewer.view.mark.markValid = 1;

  Append(path, NumberedLines(30, "more"));
  // Ctrl+R and command 141 are the same Reload; the test uses both.
  Run("key Ctrl+R");
  EXPECT_EQ(viewer.document.lineCount.get(), 130);
  EXPECT_EQ(viewer.view.topLine.get(), 19);
  EXPECT_TRUE(RowShows(0, "line 20"));
  EXPECT_EQ(viewer.view.mark.markFirst.get(), 4);
  EXPECT_EQ(viewer.view.mark.markLast.get(), 8);
  EXPECT_EQ(viewer.view.mark.markValid, 1);
  EXPECT_EQ(viewer.view.foundLine.get(), 19);

  // Shrunk below the top: the last page; the mark is cut at the end, the found line goes.
  viewer.view.mark.markLast = LineNumber(40);
  WriteFile("log.txt", NumberedLines(12));
  Run("command 141");
  EXPECT_EQ(viewer.document.lineCount.get(), 12);
  // The old top, 19, no longer exists in a file of 12 lines. The view falls back to the last page,
  // here the whole file from its first line.
  EXPECT_EQ(viewer.view.topLine.get(), LastPageTop());
  EXPECT_EQ(viewer.view.mark.markFirst.get(), 4);
  EXPECT_EQ(viewer.view.mark.markLast.get(), 12);
  EXPECT_EQ(viewer.view.foundLine.get(), kNoLine.get());
  EXPECT_TRUE(RowShows(0, "line 1"));

  // A block wholly past the new end goes.
  WriteFile("log.txt", NumberedLines(3));
  Run("command 141");
  EXPECT_EQ(viewer.view.mark.markFirst.get(), kNoLine.get());
  EXPECT_EQ(viewer.view.mark.markValid, 0);
}

TEST_F(Navigation, ReloadKeepsHexDisplayOfATextDocument) {
  const std::string path = WriteFile("log.txt", NumberedLines(40));
  Start(path);
  Run("command 117");
  Run("key PageDown");
  const int64_t top = viewer.view.topLine.get();
  Append(path, NumberedLines(10));
  Run("command 141");
  EXPECT_EQ(viewer.view.hexDisplay, 1);
  EXPECT_EQ(viewer.view.topLine.get(), top);
  // Also in hex display the count is of text lines, 40 and 10 more, not of hex rows.
  EXPECT_EQ(viewer.document.lineCount.get(), 50);
  EXPECT_TRUE(Has(Run("menu 1"), "item 117 \"&Hex Display\" enabled checked"));
}

TEST_F(Navigation, ReloadOfAVanishedFileSaysSoAsOpenDoesAndTheOldViewStays) {
  const std::string path = WriteFile("gone.txt", NumberedLines(40));
  Start(path);
  GoTo("10");
  const std::string before = session_->Run("screen");
  fs::remove(path);
  // The box offers Retry and Cancel; the queued Cancel ends the attempt, as the file will not come
  // back.
  const std::string out = Run("command 141", {"answer cancel"});
  EXPECT_TRUE(Has(out, "buttons=retrycancel text=\"Cannot open the file\\x0a" + path +
                           "\\x0a\\x0aNo such file or directory.\""))
      << out;
  EXPECT_EQ(viewer.document.fileLoaded, 1);
  EXPECT_EQ(viewer.document.lineCount.get(), 40);
  // Forces a full repaint from the document that was kept. Without it the screen could match
  // merely because nothing had been drawn since.
  InvalidateRect(viewer.shell.mainWindow, nullptr, TRUE);
  EXPECT_EQ(session_->Run("screen"), before);
}

TEST_F(Navigation, ReloadAndFollowAreGrayedWithoutADocument) {
  Start("");
  EXPECT_TRUE(Has(Run("menu 0"), "item 141 \"&Reload  Ctrl+R\" grayed"));
  EXPECT_TRUE(Has(Run("menu 1"), "item 142 \"&Follow End\" grayed"));
  // A grayed command is reported and not run. The shortcut below must have no effect either, which
  // fileLoaded staying 0 shows.
  EXPECT_EQ(Run("command 141"), "grayed 141\n");
  Run("key Ctrl+R");
  EXPECT_EQ(viewer.document.fileLoaded, 0);
}

// Follow End ----------------------------------------------------------------------------------

TEST_F(Navigation, FollowEndBringsNewLastLinesIntoViewWhenTheEndWasInView) {
  const std::string path = WriteFile("log.txt", NumberedLines(5));
  Start("");
  Run("drop \"" + path + "\"");  // so that the title names it
  EXPECT_TRUE(Has(Run("menu 1"), "item 142 \"&Follow End\" enabled\n"));
  Run("command 142");
  EXPECT_TRUE(Has(Run("menu 1"), "item 142 \"&Follow End\" enabled checked"));
  // Follow End works by looking at the file on a timer, so turning it on must leave exactly one
  // timer, its own.
  ASSERT_EQ(platform::GetTimers().size(), 1u);
  EXPECT_EQ(platform::GetTimers()[0].id, IDT_FOLLOWEND);

  Run("tick 3");  // nothing changed: nothing moves
  EXPECT_EQ(viewer.document.lineCount.get(), 5);
  Append(path, NumberedLines(100, "new"));
  Run("tick");
  EXPECT_EQ(viewer.document.lineCount.get(), 105);
  // All five lines were on the page, so the end was in view and the view moves on with it to the
  // new last page.
  EXPECT_EQ(viewer.view.topLine.get(), LastPageTop());
  EXPECT_EQ(viewer.view.bottomLine.get(), 105);
  const int lastRow = viewer.view.pageLines - 1;
  EXPECT_TRUE(RowShows(lastRow, "new 100"));
  EXPECT_TRUE(Has(session_->Run("title"), "105  Lines")) << session_->Run("title");

  // Away from the end, new lines are counted and the view stays.
  Run("key Home");
  Append(path, NumberedLines(10, "later"));
  Run("tick 2");
  EXPECT_EQ(viewer.document.lineCount.get(), 115);
  // The page at the top of the file does not show its end, so the ten new lines change the count
  // and nothing else.
  EXPECT_EQ(viewer.view.topLine.get(), 0);
  EXPECT_TRUE(RowShows(0, "line 1"));
}

// A look at the file whose reads fail is no change: the document stays, and no box comes at
// every tick; once the file reads again, what it gained is shown.
TEST_F(Navigation, FollowEndKeepsTheDocumentWhileTheFileCannotBeRead) {
  const std::string path = WriteFile("log.txt", NumberedLines(5));
  Start("");
  Run("drop \"" + path + "\"");
  Run("command 142");
  // Reads fail from here until FailReadsFrom(-1) below, while the file itself stays in place.
  Run("fail read 0");
  EXPECT_FALSE(Has(Run("tick 3"), "messagebox"));
  EXPECT_EQ(viewer.document.fileLoaded, 1);
  EXPECT_EQ(viewer.document.lineCount.get(), 5);
  EXPECT_TRUE(RowShows(0, "line 1"));
  platform::FailReadsFrom(-1);
  Append(path, NumberedLines(3, "new"));
  Run("tick");
  // The lines added after the failed looks are still found, so those looks did not lose the place
  // reached in the file.
  EXPECT_EQ(viewer.document.lineCount.get(), 8);
}

TEST_F(Navigation, FollowEndReadsAShrunkOrReplacedFileFromItsStart) {
  const std::string path = WriteFile("log.txt", NumberedLines(200));
  Start(path);
  Run("command 142");
  GoTo("150");
  viewer.view.mark.markFirst = LineNumber(140);
  viewer.view.mark.markLast = LineNumber(150);
  viewer.view.mark.markValid = 1;

  WriteFile("log.txt", NumberedLines(180));  // cut in place, as a log rotated by copying
  Run("tick");
  // Less data than before means that the file was started anew, so it is read from its start. The
  // mark at 140 to 150 and the found line would still fit into 180 lines, yet they go, unlike with
  // Reload, because they belonged to the old contents.
  EXPECT_EQ(viewer.document.lineCount.get(), 180);
  EXPECT_EQ(viewer.view.topLine.get(), 0);
  EXPECT_EQ(viewer.view.mark.markFirst.get(), kNoLine.get());
  EXPECT_EQ(viewer.view.foundLine.get(), kNoLine.get());

  GoTo("90");
  // "LINE" is as long as "line", so the size tells nothing; the change has to be noticed in
  // another way.
  Replace(path, NumberedLines(180, "LINE"));  // the same size, other bytes, another file
  Run("tick");
  EXPECT_EQ(viewer.view.topLine.get(), 0);
  EXPECT_TRUE(RowShows(0, "LINE 1"));

  // Gone for a while: the view stays, no message; back and grown: followed again.
  GoTo("30");
  fs::remove(path);
  EXPECT_FALSE(Has(Run("tick 4"), "messagebox"));
  EXPECT_EQ(viewer.view.topLine.get(), 29);
  WriteFile("log.txt", NumberedLines(180, "LINE") + NumberedLines(5, "after"));
  Run("tick");
  // The file that came back begins with the same 180 lines and has five more. That is taken as
  // growth, so the top stays at 29 instead of going to 0 as after the replacement.
  EXPECT_EQ(viewer.document.lineCount.get(), 185);
  EXPECT_EQ(viewer.view.topLine.get(), 29);
}

TEST_F(Navigation, FollowEndWaitsForADialogAndADragAndStopsWhenTurnedOff) {
  const std::string path = WriteFile("log.txt", NumberedLines(5));
  Start(path);
  Run("command 142");
  Append(path, NumberedLines(5, "more"));
  // The tick comes while Find is open: the document must not change under the dialog.
  const std::string out = Run("command 106", {"tick", "click 2"});
  EXPECT_TRUE(Has(out, "dialog GETTEXT closed")) << out;
  // The tick queued for the dialog was delivered while Find was open and left the count alone. The
  // next tick, with the dialog closed, picks up the lines.
  EXPECT_EQ(viewer.document.lineCount.get(), 5);
  Run("tick");
  EXPECT_EQ(viewer.document.lineCount.get(), 10);

  // Nor while the mouse marks a block; once the button is up, it goes on.
  Append(path, NumberedLines(5, "dragged"));
  // The pressed button starts the marking, and the tick that follows falls in the middle of the
  // drag.
  Run("mouse down left 10 5");
  Run("tick");
  EXPECT_EQ(viewer.document.lineCount.get(), 10);
  Run("mouse move 10 30");
  Run("mouse up left 10 30");
  EXPECT_EQ(viewer.view.mark.markValid, 1);
  Run("tick");
  EXPECT_EQ(viewer.document.lineCount.get(), 15);
  // Lines added at the end leave the finished block where it was, so the mark stays valid.
  EXPECT_EQ(viewer.view.mark.markValid, 1);

  Run("command 142");
  // Turning Follow End off removes its timer, so the ticks below have nothing to set off.
  EXPECT_TRUE(platform::GetTimers().empty());
  EXPECT_FALSE(Has(Run("menu 1"), "item 142 \"&Follow End\" enabled checked"));
  Append(path, NumberedLines(5, "unseen"));
  Run("tick 2");
  EXPECT_EQ(viewer.document.lineCount.get(), 15);
}

TEST_F(Navigation, FollowEndIsKeptInTheProfileAtExit) {
  Start(WriteFile("log.txt", NumberedLines(5)));
  Run("command 142");
  Run("command 102");
  EXPECT_TRUE(Has(ProfileText(), "FollowEnd=1\n")) << ProfileText();
  session_->Pump();
  NewSession();
  Start(WriteFile("log.txt", NumberedLines(5)));
  // The new viewer takes the setting from the profile: the item is checked and the timer runs
  // without command 142 having been given in this session.
  EXPECT_TRUE(Has(Run("menu 1"), "item 142 \"&Follow End\" enabled checked"));
  EXPECT_EQ(platform::GetTimers().size(), 1u);
  Run("command 142");
  Run("command 102");
  EXPECT_TRUE(Has(ProfileText(), "FollowEnd=0\n")) << ProfileText();
}

// Recent files --------------------------------------------------------------------------------

std::vector<std::string> RecentItems(const std::string& menu) {
  std::vector<std::string> out;
  size_t at = 0;
  // The prefix catches items 150 to 153, the places of the list. Each match runs to its line end,
  // without the newline; if the last line had none, the text to the end is taken and the loop
  // stops.
  while ((at = menu.find("item 15", at)) != std::string::npos) {
    const size_t end = menu.find('\n', at);
    out.push_back(menu.substr(at, end - at));
    at = end;
  }
  return out;
}

TEST_F(Navigation, RecentFilesListTheLastFourOpenedNewestFirstWithMnemonics) {
  const std::string a = WriteFile("a.txt", "a\n");
  // The menu would take a single '&' as the mark of a mnemonic, so the item has to show this name
  // with the '&' doubled.
  const std::string b = WriteFile("b&c.txt", "b\n");
  const std::string c = WriteFile("c.txt", "c\n");
  const std::string d = WriteFile("d.txt", "d\n");
  const std::string e = WriteFile("e.txt", "e\n");
  // The four files come in by the command line, the Open dialog and a drop, and all these ways
  // have to feed the same list.
  Start(a);
  Run("command 101", {"open \"" + b + "\""});
  Run("drop \"" + c + "\"");
  Run("command 101", {"open \"" + d + "\""});
  const std::string dir = dir_.string();
  EXPECT_EQ(RecentItems(Run("menu 0")),
            (std::vector<std::string>{"item 150 \"&1 " + dir + "/d.txt\" enabled",
                                      "item 151 \"&2 " + dir + "/c.txt\" enabled",
                                      "item 152 \"&3 " + dir + "/b&&c.txt\" enabled",
                                      "item 153 \"&4 " + dir + "/a.txt\" enabled"}));
  // The menu ends with the list, a separator and Exit.
  EXPECT_TRUE(
      Has(Run("menu 0"), "a.txt\" enabled\nseparator\nitem 102 \"E&xit\\x09Ctrl+Q\" enabled\n"));

  // A fifth pushes the oldest out; one chosen again comes to the top.
  Run("command 101", {"open \"" + e + "\""});
  // With e opened the list is e, d, c, b, so 152 is the third place. Choosing c moves it to the
  // top, and e and d each go down by one without a second entry for c.
  Run("command 152");  // c
  EXPECT_EQ(std::string(viewer.document.fileName), c);
  EXPECT_EQ(viewer.document.lineCount.get(), 1);
  EXPECT_TRUE(Has(session_->Run("title"), "c.txt"));
  EXPECT_EQ(RecentItems(Run("menu 0")),
            (std::vector<std::string>{"item 150 \"&1 " + dir + "/c.txt\" enabled",
                                      "item 151 \"&2 " + dir + "/e.txt\" enabled",
                                      "item 152 \"&3 " + dir + "/d.txt\" enabled",
                                      "item 153 \"&4 " + dir + "/b&&c.txt\" enabled"}));
}

TEST_F(Navigation, RecentFileWithALongPathShowsItsEnd) {
  const std::string deep = std::string(70, 'd');
  fs::create_directories(dir_ / deep);
  const std::string path = WriteFile(deep + "/last&name.txt", "x\n");
  Start(path);
  // Sixty characters of the path, "..." and its end, with the '&' doubled.
  const std::string shown = "..." + path.substr(path.size() - 57);
  // The file name's 13 characters are cut off and put back with "&&". The item is thus one
  // character longer than 60: the path is shortened first and the '&' doubled afterwards.
  EXPECT_EQ(RecentItems(Run("menu 0")),
            (std::vector<std::string>{"item 150 \"&1 " + shown.substr(0, shown.size() - 13) +
                                      "last&&name.txt\" enabled"}));
}

TEST_F(Navigation, RecentFilesAreKeptInTheProfileAndAMissingOneLeavesTheList) {
  const std::string a = WriteFile("a.txt", NumberedLines(3));
  const std::string b = WriteFile("b.txt", NumberedLines(4));
  Start(a);
  Run("drop \"" + b + "\"");
  Run("command 102");
  const std::string dir = dir_.string();
  // File1 is the newest. With two files opened, no entry is written for the places still free.
  EXPECT_TRUE(Has(ProfileText(), "File1=" + dir + "/b.txt\nFile2=" + dir + "/a.txt\n"))
      << ProfileText();
  EXPECT_FALSE(Has(ProfileText(), "File3="));
  session_->Pump();

  // The next start lists them without a file of its own.
  NewSession();
  Start("");
  EXPECT_EQ(RecentItems(Run("menu 0")).size(), 2u);
  // 151 is the second place, a. Opening it makes the list a, b, which is why the same command
  // below asks for b.
  Run("command 151");
  EXPECT_EQ(std::string(viewer.document.fileName), dir + "/a.txt");
  EXPECT_EQ(viewer.document.lineCount.get(), 3);

  // b is gone: the Open failure message, the document stays, b leaves the list.
  fs::remove(b);
  const std::string out = Run("command 151", {"answer cancel"});
  EXPECT_TRUE(Has(out, "text=\"Cannot open the file\\x0a" + dir + "/b.txt\\x0a\\x0aNo such file"))
      << out;
  // A failed open leaves the document alone; only the list changes, as b is taken out of it.
  EXPECT_EQ(std::string(viewer.document.fileName), dir + "/a.txt");
  EXPECT_EQ(viewer.document.fileLoaded, 1);
  EXPECT_EQ(RecentItems(Run("menu 0")),
            (std::vector<std::string>{"item 150 \"&1 " + dir + "/a.txt\" enabled"}));
  Run("command 102");
  // File2 is written empty here, since it held b or a from earlier and a path left in it would
  // come back at the next start.
  EXPECT_TRUE(Has(ProfileText(), "File1=" + dir + "/a.txt\nFile2=\n")) << ProfileText();
}

// Dropped files -------------------------------------------------------------------------------

TEST_F(Navigation, DroppedFileOpensAsOpenOpensItTheFirstOfSeveral) {
  const std::string a = WriteFile("a.txt", NumberedLines(40));
  const std::string b = WriteFile("b.txt", NumberedLines(3, "bee"));
  const std::string c = WriteFile("c.txt", NumberedLines(2, "sea"));
  Start(a);
  GoTo("30");
  // The top, the mark and the found line all lie past the three lines of b, so values left over
  // from a would show up in the checks below.
  viewer.view.mark.markFirst = LineNumber(30);
  viewer.view.mark.markLast = LineNumber(32);
  viewer.view.mark.markValid = 1;
  // Of the two files dropped, the first is opened and the second is ignored.
  Run("drop \"" + b + "\" \"" + c + "\"");
  EXPECT_EQ(std::string(viewer.document.fileName), b);
  EXPECT_EQ(std::string(viewer.document.fileTitle), "b.txt");
  EXPECT_EQ(viewer.document.lineCount.get(), 3);
  EXPECT_EQ(viewer.view.topLine.get(), 0);
  EXPECT_EQ(viewer.view.mark.markFirst.get(), kNoLine.get());
  EXPECT_EQ(viewer.view.foundLine.get(), kNoLine.get());
  EXPECT_EQ(session_->Run("title"), "title \" Quilvane     b.txt    3  Lines \"\n");
  EXPECT_TRUE(RowShows(0, "bee 1"));
  // The Open dialog starts at the dropped file.
  EXPECT_TRUE(Has(Run("command 101", {"open cancel"}), "opendialog \"" + b + "\""));
}

TEST_F(Navigation, DroppedMissingFileIsSaidSoAndADropIntoADialogIsRefused) {
  const std::string a = WriteFile("a.txt", NumberedLines(4));
  Start(a);
  const std::string missing = (dir_ / "missing.txt").string();
  const std::string out = Run("drop \"" + missing + "\"", {"answer cancel"});
  EXPECT_TRUE(Has(out, "Cannot open the file\\x0a" + missing)) << out;
  EXPECT_EQ(std::string(viewer.document.fileName), a);
  EXPECT_EQ(viewer.document.fileLoaded, 1);
  // b.txt is written while the queued lines are built, before Find opens. The file therefore
  // exists when it is dropped, and the refusal comes from the open dialog.
  const std::string refused =
      Run("command 106", {"drop \"" + WriteFile("b.txt", "b\n") + "\"", "click 2"});
  EXPECT_TRUE(Has(refused, "drop refused")) << refused;
  EXPECT_EQ(std::string(viewer.document.fileName), a);
}

}  // namespace
