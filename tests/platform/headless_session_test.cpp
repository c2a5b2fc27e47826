// The test Session on the in-memory display: every report form, the input lines, the dialog
// and message box lines, the native pieces and the failure injection, driven on a small test
// window of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "headless_support.h"
#include "platform/headless/headless.h"
#include "tests/support/scratch_dir.h"

namespace {

using platform::headless::Session;

// Ends each entry with a newline, so an empty list gives an empty string and the last entry is
// terminated too.
std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += s + "\n";
  return out;
}

class HeadlessSession : public ::testing::Test {
 protected:
  // Starts each test from a fresh log. The second line holds the bytes a report must escape, and
  // the messages of creating and first painting the window are cleared so that tests see just
  // their own.
  void SetUp() override {
    hltest::TheLog() = hltest::Log{};
    hltest::TheLog().lines = {"first line", "a\\b\"c\x01\xff"};
    window_ = hltest::CreateTestWindow();
    ASSERT_NE(window_, nullptr);
    session_.Pump();
    hltest::TheLog().messages.clear();
  }
  void TearDown() override {
    // A test may have closed the window already. The Pump afterwards handles what destroying it
    // left queued while session_ still exists.
    if (IsWindow(window_)) DestroyWindow(window_);
    session_.Pump();
  }
  std::string Notes() { return Join(hltest::TheLog().notes); }

  // As a member it is constructed before SetUp runs, so the display is there when the window is
  // created.
  Session session_{&hltest::kTestResources, hltest::ReportTestState};
  HWND window_ = nullptr;
};

std::string Blanks(int n) {
  return std::string(static_cast<size_t>(n), ' ');
}

// The client area is 604 by 375 pixels in cells of 8 by 12. Partly visible cells count, which
// gives 76 columns and 32 rows, 0 to 31. Padding goes by cells, not by report characters: the
// second line fills 7 cells however long its escapes are, leaving 69 blanks.
TEST_F(HeadlessSession, ScreenShowsTheClientCellsEscaped) {
  EXPECT_EQ(session_.Run("screen 0 1"),
            "00|first line" + Blanks(66) + "|\n" + "01|a\\\\b\"c\\x01\\xff" + Blanks(69) + "|\n");
  EXPECT_EQ(session_.Run("screen 31"), "31|" + Blanks(76) + "|\n");
  // An end row past the last one is cut to it, while "screen 3 1" is an error.
  EXPECT_EQ(session_.Run("screen 30 99"), "30|" + Blanks(76) + "|\n31|" + Blanks(76) + "|\n");
  const std::string all = session_.Run("screen");
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 32);
}

TEST_F(HeadlessSession, ColorsReportRunsOfEqualCells) {
  hltest::TheLog().textColor = RGB(0xFF, 0x00, 0x00);
  hltest::TheLog().backColor = RGB(0x00, 0x80, 0xFF);
  // The log is plain data, so changing its colors does not repaint anything; the window has to be
  // invalidated for the new ones to reach the cells.
  InvalidateRect(window_, nullptr, TRUE);
  EXPECT_EQ(session_.Run("colors 0 2"),
            "00 0-9 #FF0000/#0080FF 10-75 #FFFFFF/#FFFFFF\n"
            "01 0-6 #FF0000/#0080FF 7-75 #FFFFFF/#FFFFFF\n"
            "02 0-75 #FFFFFF/#FFFFFF\n");
  hltest::TheLog().lines = {"x"};
  // The TRUE erases the background. The row shrinks from ten cells to one, and cells 1 to 9 must
  // go back to white.
  InvalidateRect(window_, nullptr, TRUE);
  EXPECT_EQ(session_.Run("colors 0 0"), "00 0-0 #FF0000/#0080FF 1-75 #FFFFFF/#FFFFFF\n");
}

// The window's borders, bars and menu take 24 by 62 pixels in both states: 628 - 604 and 437 - 375
// when normal, 640 - 616 and 480 - 418 when maximized.
TEST_F(HeadlessSession, WindowTitleScrollBarsAndCursor) {
  EXPECT_EQ(session_.Run("window"),
            "window x=10 y=10 w=628 h=437 client=604x375 shown normal enabled\n");
  EXPECT_EQ(session_.Run("scrollbars"), "vscroll range=0..100 pos=5\nhscroll range=0..0 pos=0\n");
  EXPECT_EQ(session_.Run("title"), "title \"Test window\"\n");
  SetWindowText(window_, "C:\\ \"x\"");
  EXPECT_EQ(session_.Run("title"), "title \"C:\\\\ \\\"x\\\"\"\n");
  EXPECT_EQ(session_.Run("cursor"), "cursor arrow\n");
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  EXPECT_EQ(session_.Run("cursor"), "cursor wait\n");
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  EXPECT_EQ(session_.Run("maximize"), "");
  EXPECT_EQ(session_.Run("window"),
            "window x=0 y=0 w=640 h=480 client=616x418 shown maximized enabled\n");
  session_.Run("minimize");
  // For a minimized window only the end of the line is checked; its position and size are left
  // open.
  EXPECT_EQ(session_.Run("window").find(" minimized enabled\n") != std::string::npos, true);
  session_.Run("restore");
  // Restoring must bring back the placement from before the maximize, not the maximized one.
  EXPECT_EQ(session_.Run("window"),
            "window x=10 y=10 w=628 h=437 client=604x375 shown normal enabled\n");
}

TEST_F(HeadlessSession, InputLinesBecomeTheMessagesOfARealWindow) {
  struct Case {
    const char* line;
    std::vector<std::string> messages;
  };
  // The cases share one window, so their order matters. The client is 604 wide, x runs from 0 to
  // 603 and the click at 604 sends nothing; after the resize to 16384 it would land inside. Key
  // lines send keydown plus char where the key types something, while type sends char alone. One
  // wheel notch becomes three line scrolls.
  const Case cases[] = {
      {"key Down PageDown", {"keydown 40", "keydown 34"}},
      {"key a", {"keydown 65", "char 97"}},
      {"key Esc Enter", {"keydown 27", "char 27", "keydown 13", "char 13"}},
      {"type \"hi\"", {"char 104", "char 105"}},
      {"mouse down left 5 7", {"lbuttondown 5,7"}},
      {"mouse up left 604 7", {}},
      {"mouse dblclk right 1 2", {"rbuttondblclk 1,2"}},
      {"mouse move 3 4", {"mousemove 3,4"}},
      {"vscroll thumbtrack 300", {"vscroll 5 300"}},
      {"hscroll pageup", {"hscroll 2 0"}},
      {"vscroll endscroll", {"vscroll 8 0"}},
      {"wheel -1", {"vscroll 0 0", "vscroll 0 0", "vscroll 0 0"}},
      {"resize 300 200", {"size 0 300,200"}},
      {"resize 16384 16384", {"size 0 16384,16384"}},
      {"activate", {"activate 1"}},
      {"deactivate", {"activate 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    hltest::TheLog().messages.clear();
    EXPECT_EQ(session_.Run(c.line), "");
    EXPECT_EQ(hltest::TheLog().messages, c.messages);
  }
}

// A y of -3 lies above the client area, so the press is lost. With the capture set, the release
// arrives with its negative coordinate intact.
TEST_F(HeadlessSession, MouseOutsideReachesOnlyACapturingWindow) {
  session_.Run("mouse down left 5 -3");
  EXPECT_TRUE(hltest::TheLog().messages.empty());
  SetCapture(window_);
  session_.Run("mouse up left 5 -3");
  ReleaseCapture();
  EXPECT_EQ(hltest::TheLog().messages, std::vector<std::string>{"lbuttonup 5,-3"});
}

// The new text is never invalidated here, so it can show only if the resize itself repaints. 80 by
// 24 pixels make 10 columns and 2 rows.
TEST_F(HeadlessSession, ResizeRepaintsTheWholeClientArea) {
  hltest::TheLog().lines = {"changed"};
  session_.Run("resize 80 24");
  EXPECT_EQ(session_.Run("screen"), "00|changed   |\n01|          |\n");
}

// Popups count from 0, and the program gets its initmenupopup when one is reported. Choosing the
// grayed item reports that and sends no command, so the notes hold 208 alone. Errors carry number
// 0 because these lines come from no script file.
TEST_F(HeadlessSession, MenuReportsItsItemsAndCommandsChooseThem) {
  EXPECT_EQ(session_.Run("menu 0"),
            "item 201 \"&Dialog...\" enabled\n"
            "item 202 \"&Ask\" enabled\n"
            "separator\n"
            "item 207 \"&Grayed\\x09F9\" grayed\n"
            "item 208 \"&Checked\" enabled checked\n");
  EXPECT_EQ(hltest::TheLog().messages, std::vector<std::string>{"initmenupopup 0"});
  EXPECT_EQ(session_.Run("command 207"), "grayed 207\n");
  EXPECT_EQ(session_.Run("command 208"), "");
  EXPECT_EQ(Notes(), "command 208\n");
  EXPECT_EQ(session_.Run("menu 2"), "script error 0: no popup 2\n");
}

// The lines are queued first because the run of command 201 returns only once the dialog has
// closed. Between the two dumps, the edit field keeps 6 of the 11 characters of "hello world",
// clicking radio 304 clears 303, and select moves the focus to the list.
TEST_F(HeadlessSession, DialogTakesTheQueuedLines) {
  session_.Queue("dump");
  session_.Queue("settext 301 \"hello world\"");
  session_.Queue("click 302");
  session_.Queue("click 304");
  session_.Queue("select 305 1");
  session_.Queue("scroll 306 thumbposition 40");
  session_.Queue("dump");
  session_.Queue("key Enter");
  const std::string out = session_.Run("command 201");
  const std::string first =
      "control -1 static \"Name:\"\n"
      "control 301 edit \"abc\" focus\n"
      "control 302 autocheckbox \"&Check\"\n"
      "control 303 autoradio \"A\" checked\n"
      "control 304 autoradio \"B\"\n"
      "control 305 combobox \"\" items=\"Text \\\"files\\\"\",\"Hex files\" sel=-1\n"
      "control 306 scrollbar \"\" pos=10 range=0..255\n"
      "control 1 defbutton \"OK\"\n"
      "control 2 button \"Cancel\"\n";
  const std::string second =
      "control -1 static \"Name:\"\n"
      "control 301 edit \"hello \" modified\n"
      "control 302 autocheckbox \"&Check\" checked\n"
      "control 303 autoradio \"A\"\n"
      "control 304 autoradio \"B\" checked\n"
      "control 305 combobox \"Hex files\" items=\"Text \\\"files\\\"\",\"Hex files\" sel=1 focus\n"
      "control 306 scrollbar \"\" pos=40 range=0..255\n"
      "control 1 defbutton \"OK\"\n"
      "control 2 button \"Cancel\"\n";
  ASSERT_EQ(out.rfind("dialog HLDLG at ", 0), 0u) << out;
  // The first line ends with the dialog's position, which is not fixed here, so the comparison
  // starts after it.
  const size_t end = out.find('\n');
  EXPECT_EQ(out.substr(end + 1), first + second + "dialog HLDLG closed 11\n");
  EXPECT_NE(Notes().find("ok hello  check=1 b=1"), std::string::npos) << Notes();
  EXPECT_NE(Notes().find("hscroll 4 id=306"), std::string::npos) << Notes();
}

// A dialog line on a control of the wrong kind cannot be carried out: it changes nothing.
TEST_F(HeadlessSession, DialogLinesRefuseControlsOfAnotherKind) {
  // The id -1 finds the static label. The list 305 is the right kind for select but has items 0
  // and 1 only, so item 2 is refused as well.
  session_.Queue("settext 302 \"typed\"");
  session_.Queue("settext -1 \"typed\"");
  session_.Queue("select 301 0");
  session_.Queue("select 305 2");
  session_.Queue("scroll 305 lineup");
  session_.Queue("dump");
  session_.Queue("key Esc");
  const std::string out = session_.Run("command 201");
  // The text stops after the check box and is compared as a prefix. It shows the edit field still
  // holding "abc", with the focus and no modified mark.
  const std::string expected =
      "script error 0: not an edit field\n"
      "script error 0: not an edit field\n"
      "script error 0: not a drop-down list\n"
      "script error 0: no item 2\n"
      "script error 0: not a scroll bar\n"
      "control -1 static \"Name:\"\n"
      "control 301 edit \"abc\" focus\n"
      "control 302 autocheckbox \"&Check\"\n";
  const size_t end = out.find('\n');
  ASSERT_NE(end, std::string::npos) << out;
  EXPECT_EQ(out.substr(end + 1, expected.size()), expected) << out;
}

// With nothing queued, an open dialog is cancelled and closes with 2, as the Cancel button's id. A
// dialog that stays open even then is reported as an error and forced shut with 0, so a run cannot
// hang.
TEST_F(HeadlessSession, DialogWithoutLinesIsCancelledOrForcedShut) {
  EXPECT_EQ(session_.Run("command 201").substr(session_.Run("").size()).find("closed 2\n") !=
                std::string::npos,
            true);
  EXPECT_EQ(hltest::TheLog().notes.back(), "dialog 2");
  hltest::TheLog().notes.clear();
  hltest::TheLog().stubborn = true;
  const std::string out = session_.Run("command 201");
  EXPECT_NE(out.find("script error 0: dialog HLDLG left open\ndialog HLDLG closed 0\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(hltest::TheLog().notes.back(), "dialog 0");
}

TEST_F(HeadlessSession, MessageBoxReportsAndTakesItsAnswer) {
  const std::string box =
      "messagebox caption=\"Asking\" icon=question buttons=yesnocancel text=\"Go \\\"on\\\"?\"\n";
  // Report lines are carried out while the box is open and do not answer it; the line after them
  // still can.
  session_.Queue("title");
  session_.Queue("answer no");
  EXPECT_EQ(session_.Run("command 202"), box + "title \"Test window\"\n");
  // The first two lines are refused, the first for lack of an OK button and the second because
  // keys cannot reach past a box. The box stays open until cancel answers it, so the note is 2.
  session_.Queue("answer ok");
  session_.Queue("key Enter");
  session_.Queue("answer cancel");
  EXPECT_EQ(session_.Run("command 202"),
            box + "script error 0: the message box has no such button\n" +
                "script error 0: a message box is open\n");
  EXPECT_EQ(session_.Run("command 202"), box);  // nothing queued: the first button
  EXPECT_EQ(Notes(), "ask 7\nask 2\nask 6\n");
  EXPECT_EQ(session_.Run("answer yes"), "script error 0: no message box is open\n");
}

// This box opens outside any Run, so its report is held until the empty Run collects it. The null
// caption comes out as "Error".
TEST_F(HeadlessSession, MessageBoxOfTheTestItselfIsReportedByTheNextRun) {
  session_.Queue("answer retry");
  EXPECT_EQ(MessageBox(window_, "Again?", nullptr, MB_RETRYCANCEL | MB_ICONEXCLAMATION), IDRETRY);
  EXPECT_EQ(session_.Run(""),
            "messagebox caption=\"Error\" icon=exclamation buttons=retrycancel text=\"Again?\"\n");
}

TEST_F(HeadlessSession, OpenDialogFillsTheRecord) {
  session_.Queue("open \"dir/name.txt\"");
  EXPECT_EQ(session_.Run("command 203"), "opendialog \"*.txt\"\n");
  session_.Queue("open cancel");
  session_.Run("command 203");
  // A path that does not fit fails just like a cancel: the result is 0 and the buffer keeps its
  // *.txt.
  session_.Queue("open \"" + std::string(70, 'x') + "\"");  // longer than the path buffer
  session_.Run("command 203");
  session_.Queue("open noext");
  session_.Run("command 203");
  // The extension follows the name's last dot; a dot in a directory is no extension.
  session_.Queue("open \"d.x/a.b.c\"");
  session_.Run("command 203");
  session_.Queue("open \"d.x/n\"");
  session_.Run("command 203");
  EXPECT_EQ(Notes(),
            "open 1 dir/name.txt name.tx 4 9\n"
            "open 0 *.txt  0 0\n"
            "open 0 *.txt  0 0\n"
            "open 1 noext noext 0 5\n"
            "open 1 d.x/a.b.c a.b.c 4 8\n"
            "open 1 d.x/n n 4 5\n");
}

TEST_F(HeadlessSession, PrintDialogAndTheRecordedJobs) {
  session_.Queue("printdlg ok");
  EXPECT_EQ(session_.Run("command 204"), "printdialog\n");
  session_.Queue("printdlg ok");
  EXPECT_EQ(session_.Run("command 209"), "printdialog setup\n");
  EXPECT_EQ(session_.Run("command 204"), "printdialog\n");  // nothing queued: cancelled
  session_.Queue("printdlg ok");
  // A fail line only arms the failure; the command after it runs into it. The job that cannot
  // start gives -10 and leaves no record, so the later one is job 2.
  session_.Run("fail startdoc");
  session_.Run("command 204");
  session_.Queue("printdlg ok");
  // The second page fails, so the job is aborted with page 1 as its only recorded page and the
  // program gets -1.
  session_.Run("fail newframe 2");
  session_.Run("command 204");
  EXPECT_EQ(Notes(),
            "vertres 792\nprinted 1\nvertres 792\nprint cancelled\nvertres 792\nprinted -10\n"
            "vertres 792\nprinted -1\n");
  EXPECT_EQ(session_.Run("printout"),
            "job 1 \"Test job\" pages=2 ended\n"
            "page 1\n"
            "row y=0 \"page 1 row 0\"\n"
            "row y=12 \"page 1 row 1\"\n"
            "page 2\n"
            "row y=0 \"page 2 row 0\"\n"
            "row y=12 \"page 2 row 1\"\n"
            "job 2 \"Test job\" pages=1 aborted\n"
            "page 1\n"
            "row y=0 \"page 1 row 0\"\n"
            "row y=12 \"page 1 row 1\"\n");
}

// The cancel comes while page 2 spools: page 1 stays in the record, page 2 does not, and the
// program gets -2.
TEST_F(HeadlessSession, CancelPressedWhileAPageSpools) {
  session_.Run("printcancel 2");
  session_.Run("command 210");
  EXPECT_EQ(session_.Run("printout"),
            "job 1 \"Test job\" pages=1 aborted\n"
            "page 1\n"
            "row y=0 \"page 1 row 0\"\n"
            "row y=12 \"page 1 row 1\"\n");
  session_.Run("command 210");  // armed for one job only
  EXPECT_NE(session_.Run("printout").find("job 2 \"Test job\" pages=3 ended\n"), std::string::npos);
  // Without its progress dialog the program does not print at all, as its note shows.
  session_.Run("fail createdialog");
  session_.Run("command 210");
  EXPECT_EQ(Notes(), "printed -2\nprinted 1\nno progress dialog\n");
}

TEST_F(HeadlessSession, ClipboardHelpAndTheirFailures) {
  EXPECT_EQ(session_.Run("clipboard"), "clipboard none\n");
  // Each armed failure is used up by one attempt. The first command finds the clipboard busy, the
  // second runs out of memory and the third, with nothing armed, copies. The size of 18 is one
  // more than the 17 bytes the quoted text stands for.
  session_.Run("fail openclipboard");
  session_.Run("command 205");
  EXPECT_EQ(session_.Run("clipboard"), "clipboard none\n");
  session_.Run("fail globalalloc");
  session_.Run("command 205");
  session_.Run("command 205");
  EXPECT_EQ(session_.Run("clipboard"), "clipboard 18 \"copied \\\\ \\\"text\\\"\\x0d\\x0a\"\n");
  EXPECT_EQ(Notes(), "clipboard busy\nno memory\ncopied\n");
  EXPECT_EQ(session_.Run("command 206"), "help \"/opt/test/HELP.hlp\" index\n");
}

// Fields are reported in the order asked for. An unknown one gives an error but keeps the output
// of those before it.
TEST_F(HeadlessSession, StateGoesToTheProgramsReporter) {
  session_.Run("command 208");
  EXPECT_EQ(session_.Run("state notes lines"), "notes=\"command 208\"\nlines=2\n");
  EXPECT_EQ(session_.Run("state lines nosuch"), "lines=2\nscript error 0: no state field nosuch\n");
}

TEST_F(HeadlessSession, ProfileIsReadWhereTheProgramNamedIt) {
  EXPECT_EQ(session_.Run("profile"), "profile none\n");
  const qvtest::ScratchDir dir;
  // The module path is not where the profile is looked for.
  session_.SetModulePath(dir.Path("prog.exe"));
  const std::string path = dir.Path("settings.cfg");
  SetProgramProfile(path.c_str());
  EXPECT_EQ(session_.Run("profile"), "profile " + path + " missing\n");
  // The file is read anew on each request, so it is found now. Lines are split at the newline,
  // which leaves the carriage return to be shown as an escape. The last line has no newline and is
  // still shown, its backslash doubled.
  dir.Write("settings.cfg", "[Quilvane]\r\nXORG=10\r\nlast\\");
  EXPECT_EQ(session_.Run("profile"),
            "profile " + path + "\n| [Quilvane]\\x0d\n| XORG=10\\x0d\n| last\\\\\n");
}

TEST_F(HeadlessSession, LinesThatCannotBeCarriedOut) {
  struct Case {
    const char* line;
    const char* error;
  };
  // The limits hold on both sides and for each number by itself: height 16385 fails beside a width
  // of 300. The extreme wheel values would overflow an int if negated or multiplied by three
  // before the check. Mouse coordinates must fit the signed 16 bits a message has for each.
  const Case cases[] = {
      {"bogus 1", "unknown command bogus"},
      {"click 301", "no dialog is open"},
      {"dump", "no dialog is open"},
      {"open cancel", "no Open dialog is open"},
      {"printdlg ok", "no print dialog is open"},
      {"screen x", "bad row x"},
      {"screen 3 1", "bad row 1"},
      {"vscroll thumbtrack", "thumbtrack needs a position"},
      {"vscroll sideways", "unknown scroll code sideways"},
      {"key Nowhere", "unknown key Nowhere"},
      {"mouse down middle 1 1", "unknown mouse button middle"},
      {"fail everything", "cannot fail everything"},
      {"type \"open", "unterminated string"},
      // Numbers beyond what a real screen or wheel gives.
      {"wheel 2147483647", "wheel notches beyond -100 .. 100"},
      {"wheel -2147483648", "wheel notches beyond -100 .. 100"},
      {"wheel 100000000", "wheel notches beyond -100 .. 100"},
      {"wheel -101", "wheel notches beyond -100 .. 100"},
      {"resize 2147483647 2147483647", "resize beyond 16384 pixels"},
      {"resize 100000 100000", "resize beyond 16384 pixels"},
      {"resize 300 16385", "resize beyond 16384 pixels"},
      {"mouse move 40000 1", "mouse X and Y beyond -32768 .. 32767"},
      // The script's own bytes come back escaped.
      {"bog\x01us\x1b[2J\xff", "unknown command bog\\x01us\\x1b[2J\\xff"},
      {"key \"\\x07\"", "unknown key \\x07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(session_.Run(c.line), std::string("script error 0: ") + c.error + "\n");
  }
  EXPECT_TRUE(hltest::TheLog().messages.empty()) << "a bad key line sends no key at all";
}

}  // namespace

// The answer is queued before the command because the piece is modal: the command returns only
// after it has closed.
TEST_F(HeadlessSession, EachModalPieceTakesAndGivesBackTheActivation) {
  // The owner hears WM_ACTIVATE inactive as the piece opens and active as it closes, and is
  // the active window again afterwards (keys reach it).
  struct Case {
    const char* name;
    const char* answer;
    const char* command;
  } cases[] = {
      {"dialog", "key Esc", "command 201"},
      {"message box", "answer no", "command 202"},
      {"open dialog", "open cancel", "command 203"},
      {"print dialog", "printdlg cancel", "command 204"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hltest::TheLog().messages.clear();
    session_.Queue(c.answer);
    session_.Run(c.command);
    session_.Run("key Down");
    std::vector<std::string> activations;
    bool keyAfter = false;
    for (const std::string& m : hltest::TheLog().messages) {
      if (m.rfind("activate", 0) == 0) activations.push_back(m);
      // True only if the key arrives after both activation changes; a key that came before the
      // piece closed would find fewer than two.
      if (m == "keydown 40") keyAfter = activations.size() == 2;
    }
    EXPECT_EQ(activations, (std::vector<std::string>{"activate 0", "activate 1"}));
    EXPECT_TRUE(keyAfter);
  }
}
