// The settings dialogs and the centring every dialog uses: Display Mode with its working
// copies of the extension lists, and the colour dialog with its bars, sample and profile.
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cells/cells.h"
#include "platform/core/backend.h"
#include "tests/line_support.h"
#include "tests/support/viewer_fixture.h"

namespace {

// The dump line of control id, or "" when the report has none.
std::string ControlLine(const std::string& report, int id) {
  // Only the first match is answered, so with several dumps in one report this reads the earliest;
  // a caller that wants a later dump cuts the report first, as Bars does.
  std::istringstream in(report);
  std::string line;
  // The trailing space ends the number, so that a search for control 23 does not stop at control
  // 237.
  const std::string prefix = "control " + std::to_string(id) + " ";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) return line;
  }
  return "";
}

// A control missing from the report gives an empty line and so counts as not checked: an
// EXPECT_FALSE on this alone does not prove that the control exists.
bool Checked(const std::string& report, int id) {
  return ControlLine(report, id).find(" checked") != std::string::npos;
}

// Fixture for scripted dialogs: the lines are queued first and carried out while the dialog that
// the command opens is up. Each script therefore has to end with a line that closes the dialog,
// such as "click 223" for Cancel in Display Mode or "click 2" in the colour dialog.
class DialogTest : public qvtest::ViewerTest {
 protected:
  // Opens the dialog of command, carries out the lines inside it, and answers the report.
  std::string InDialog(int command, std::initializer_list<std::string> lines) {
    // Queued before the command runs, because Run answers only with the report of the whole
    // dialog; by then it is too late to feed it.
    for (const std::string& line : lines) Queue(line);
    return Run("command " + std::to_string(command));
  }
  std::string Options(std::initializer_list<std::string> lines) {
    return InDialog(IDM_DISPLAYMODE, lines);
  }
  std::string Colors(std::initializer_list<std::string> lines) {
    return InDialog(IDM_SETUPCOLORS, lines);
  }
  std::string Profile() {
    // Read afresh at each call, so the text is what the dialog has written so far; a file that
    // cannot be opened gives an empty string.
    std::ifstream in(viewer.paths.profilePath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// CenterDialog -------------------------------------------------------------------------------

struct CenterCase {
  // The popup's size going in; x and y below are the top left corner expected after centring.
  int width, height;
  int x, y;
};

// GoogleTest finds this overload by the parameter's type and prints the case with it instead of
// dumping its bytes.
void PrintTo(const CenterCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " units";
}

class CenterDialogTest : public DialogTest, public ::testing::WithParamInterface<CenterCase> {};

TEST_P(CenterDialogTest, PlacesTheDialogInTheMiddleOfThe640By480Screen) {
  const CenterCase& c = GetParam();
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "QvCentred";
  RegisterClass(&wc);  // fails harmlessly when registered already
  // Created at 3,5, which no case expects, so a CenterDialog that moved nothing would fail every
  // case.
  HWND popup = CreateWindow("QvCentred", "", WS_POPUP, 3, 5, c.width, c.height, window(), nullptr,
                            nullptr, nullptr);
  ASSERT_NE(popup, nullptr);
  CenterDialog(popup);
  RECT rect;
  GetWindowRect(popup, &rect);
  // For the 661 by 500 case, (640 - 661) / 2 truncates to -10, plus 4 is -6, and clearing the low
  // three bits gives -8; top is (480 - 500) / 2 = -10. Clearing bits goes downwards for negative
  // values too, so an oversized dialog starts left of the screen.
  EXPECT_EQ(rect.left, c.x);
  EXPECT_EQ(rect.top, c.y);
  // Centring may only move the window: its size has to come out as it went in.
  EXPECT_EQ(rect.right - rect.left, c.width);
  EXPECT_EQ(rect.bottom - rect.top, c.height);
  DestroyWindow(popup);
}

// x: (640 - w) / 2 truncated, plus 4, low three bits cleared; y: (480 - h) / 2 truncated.
INSTANTIATE_TEST_SUITE_P(Cases, CenterDialogTest,
                         ::testing::Values(CenterCase{250, 100, 192, 190},
                                           CenterCase{264, 174, 192, 153},
                                           CenterCase{101, 1, 272, 239}, CenterCase{640, 480, 0, 0},
                                           CenterCase{700, 481, -32, 0},
                                           CenterCase{661, 500, -8, -10}));

// Ties the centring rule to the real dialogs. Their widths differ by two pixels yet share a left
// edge: 154 + 4 = 158 and 153 + 4 = 157 both drop to 152 once the low three bits are cleared.
TEST_F(DialogTest, TheSettingsDialogsOpenCentred) {
  // QVOPTION is 332 × 398 pixels, SETTINGS 334 × 262.
  EXPECT_NE(Options({"click 223"}).find("dialog QVOPTION at 152,41"), std::string::npos);
  EXPECT_NE(Colors({"click 2"}).find("dialog SETTINGS at 152,109"), std::string::npos);
}

// Display Mode -------------------------------------------------------------------------------

TEST_F(DialogTest, DisplayModeOpensWithTheInitialOptions) {
  // The dump has to come before the closing click, since it lists the controls of the open dialog.
  const std::string report = Options({"dump", "click 223"});
  for (int id : {IDC_OPT_AUTODETECT, IDC_OPT_TEXTDISPLAY, IDC_OPT_ASCIIFILTER, IDC_OPT_WARNINGS})
    EXPECT_TRUE(Checked(report, id)) << id << "\n" << report;
  for (int id : {IDC_OPT_HEXTYPE, IDC_OPT_TEXTTYPE, IDC_OPT_HEXDISPLAY})
    EXPECT_FALSE(Checked(report, id)) << id << "\n" << report;
  EXPECT_NE(
      ControlLine(report, IDC_OPT_LISTCHOICE).find("items=\"Text Files\",\"Hex Files\" sel=0"),
      std::string::npos)
      << report;
  EXPECT_NE(ControlLine(report, IDC_OPT_EXTENSIONS).find("\"DOC,TXT,ASM,C,BAS,DLG,DEF,H\""),
            std::string::npos)
      << report;
  EXPECT_EQ(viewer.options.optionsChanged, 0);
}

// Flags that contradict each other are settled by rank: auto-detect wins over hex, hex over text,
// and with none set no button is checked. The case 0,1,1 shows hex beating text, and 1,1,0 shows
// auto-detect beating hex.
TEST_F(DialogTest, TheFileTypeShownFollowsTheFlagsInOrder) {
  struct Case {
    uint16_t autoDetect, hexFileType, textFileType;
    int checked;  // 0: none
  };
  for (const Case& c : {Case{0, 1, 1, IDC_OPT_HEXTYPE}, Case{0, 0, 1, IDC_OPT_TEXTTYPE},
                        Case{0, 0, 0, 0}, Case{1, 1, 0, IDC_OPT_AUTODETECT}}) {
    viewer.options.autoDetect = c.autoDetect;
    viewer.options.hexFileType = c.hexFileType;
    viewer.options.textFileType = c.textFileType;
    // Closed with Cancel, so that the dialog does not store over the flags; each pass sets all
    // three anyway.
    const std::string report = Options({"dump", "click 223"});
    for (int id : {IDC_OPT_AUTODETECT, IDC_OPT_HEXTYPE, IDC_OPT_TEXTTYPE})
      EXPECT_EQ(Checked(report, id), id == c.checked) << id << "\n" << report;
  }
}

// One scripted visit to Display Mode and the two extension lists the options must hold afterwards.
// The lists are plain pointers, so a case built from a std::string needs one that outlives the
// tests.
struct ListCase {
  const char* name;
  std::vector<std::string> lines;  // inside the dialog, ending with the close
  const char* textExtensions;
  const char* hexExtensions;
};

// What a failing case is called.
void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.name;
}

class ExtensionListTest : public DialogTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ExtensionListTest, StoresWhatWasTypedUpperCasedOnlyOnOK) {
  const ListCase& c = GetParam();
  // The lines are queued here because InDialog takes an initializer_list, which a vector cannot be
  // passed as.
  for (const std::string& line : c.lines) Queue(line);
  Run("command 130");
  // A string comparison stops at the first NUL, so the loop below checks the bytes behind it in
  // the text list, up to the field's 80.
  EXPECT_STREQ(viewer.options.textExtensions, c.textExtensions);
  EXPECT_STREQ(viewer.options.hexExtensions, c.hexExtensions);
  // The rest of each field is NUL.
  for (size_t i = std::strlen(c.textExtensions); i < 80; ++i)
    ASSERT_EQ(viewer.options.textExtensions[i], '\0');
}

// The longest list an 80-byte field can hold with its NUL. One case appends a "q" to it and
// expects the same 79 characters back, so the extra one is dropped rather than written past the
// field.
const std::string k79(79, 'x');
// At namespace scope because the cases keep only its c_str() pointer.
const std::string k79Upper(79, 'X');

INSTANTIATE_TEST_SUITE_P(Cases, ExtensionListTest,
                         ::testing::Values(ListCase{"TypedThenOK",
                                                    {"settext 237 \"doc,txt,me\"", "click 222"},
                                                    "DOC,TXT,ME",
                                                    "EXE,OBJ,COM,ZIP,OVL,RES"},
                                           ListCase{"TypedThenCancel",
                                                    {"settext 237 \"doc,txt,me\"", "click 223"},
                                                    "DOC,TXT,ASM,C,BAS,DLG,DEF,H",
                                                    "EXE,OBJ,COM,ZIP,OVL,RES"},
                                           ListCase{"EnterInTheField",
                                                    {"settext 237 \"doc,txt,me\"", "key Enter"},
                                                    "DOC,TXT,ME",
                                                    "EXE,OBJ,COM,ZIP,OVL,RES"},
                                           ListCase{
                                               "BothListsThroughTheDropDown",
                                               {"settext 237 \"a, b\"", "select 238 1",
                                                "settext 237 \"x;y\"", "select 238 0", "click 222"},
                                               "A, B",
                                               "X;Y"},
                                           ListCase{"EmptyListStored",
                                                    {"settext 237 \"\"", "click 222"},
                                                    "",
                                                    "EXE,OBJ,COM,ZIP,OVL,RES"},
                                           ListCase{"SeventyNineCharacters",
                                                    {"settext 237 \"" + k79 + "\"", "click 222"},
                                                    k79Upper.c_str(),
                                                    "EXE,OBJ,COM,ZIP,OVL,RES"},
                                           ListCase{"EightiethNotRead",
                                                    {"settext 237 \"" + k79 + "q\"", "click 222"},
                                                    k79Upper.c_str(),
                                                    "EXE,OBJ,COM,ZIP,OVL,RES"}),
                         [](const ::testing::TestParamInfo<ListCase>& p) { return p.param.name; });

// Choosing the other list puts the typed text aside in a working copy and shows that list's own
// copy; coming back shows the edit, already upper-cased. The live options stay untouched until OK.
TEST_F(DialogTest, TheDropDownShowsTheEditedListsWorkingCopy) {
  const std::string report = Options({"settext 237 \"t1\"", "select 238 1", "dump",
                                      "settext 237 \"h1\"", "select 238 0", "dump", "click 223"});
  // First dump: the hex list; second: the text list as edited, upper-cased.
  const size_t second = report.find("control", report.find("control 238") + 1);
  // ControlLine answers the first match, which is the first dump, taken while the hex list was
  // chosen.
  EXPECT_NE(ControlLine(report, IDC_OPT_EXTENSIONS).find("\"EXE,OBJ,COM,ZIP,OVL,RES\""),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\"T1\"", second), std::string::npos) << report;
  // The edit reached the working copy but the dialog ended with Cancel, so the stored list is
  // still the initial one.
  EXPECT_STREQ(viewer.options.textExtensions, "DOC,TXT,ASM,C,BAS,DLG,DEF,H");
}

struct ChangeCase {
  const char* name;
  std::vector<std::string> clicks;
  // The flag expected after OK: 1 when the hex display or the ASCII filter ends up different from
  // before, otherwise 0.
  uint16_t optionsChanged;
};

// What a failing case is called.
void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class OptionsChangedTest : public DialogTest, public ::testing::WithParamInterface<ChangeCase> {};

// The flag compares the state at OK with the state at opening, not the clicks between: the filter
// clicked twice, or hex display chosen and then text again, leaves it 0. File type, warnings and
// extension lists do not set it.
TEST_P(OptionsChangedTest, OnlyTheDisplayAndTheFilterCount) {
  const ChangeCase& c = GetParam();
  for (const std::string& line : c.clicks) Queue(line);
  // OK is added to each script here, so the cases list only the changes.
  Queue("click 222");
  Run("command 130");
  EXPECT_EQ(viewer.options.optionsChanged, c.optionsChanged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsChangedTest,
    ::testing::Values(ChangeCase{"Nothing", {}, 0}, ChangeCase{"FileType", {"click 231"}, 0},
                      ChangeCase{"Warnings", {"click 224"}, 0},
                      ChangeCase{"List", {"settext 237 \"q\""}, 0},
                      ChangeCase{"HexDisplay", {"click 233"}, 1},
                      ChangeCase{"Filter", {"click 240"}, 1},
                      ChangeCase{"FilterAndBack", {"click 240", "click 240"}, 0},
                      ChangeCase{"HexAndBack", {"click 233", "click 234"}, 0}),
    [](const ::testing::TestParamInfo<ChangeCase>& p) { return p.param.name; });

TEST_F(DialogTest, OKStoresTheButtonsAndCancelStoresNothing) {
  Options({"click 232", "click 224", "click 233", "click 240", "click 222"});
  // A reference, so the checks after the second dialog read the live options and not a copy from
  // the first.
  const DisplayOptions& o = viewer.options;
  EXPECT_EQ(o.autoDetect, 0);
  EXPECT_EQ(o.hexFileType, 0);
  EXPECT_EQ(o.textFileType, 1);
  EXPECT_EQ(o.warningsOn, 0);
  EXPECT_EQ(viewer.view.hexDisplay, 1);
  EXPECT_EQ(o.asciiFilter, 0);
  EXPECT_EQ(o.optionsChanged, 1);
  // Every button is changed again, this time ending with Cancel; the values stored by the first
  // visit must survive.
  Options({"click 231", "click 224", "click 234", "click 223"});
  EXPECT_EQ(o.hexFileType, 0);
  EXPECT_EQ(o.textFileType, 1);
  EXPECT_EQ(o.warningsOn, 0);
  EXPECT_EQ(viewer.view.hexDisplay, 1);
  // It was 1 after the first dialog, so the 0 here shows that the flag speaks for the latest visit
  // only and does not carry over.
  EXPECT_EQ(o.optionsChanged, 0);
}

TEST_F(DialogTest, EscLeavesDisplayModeOpenAndHelpOpensTheIndex) {
  const std::string report = Options({"key Esc", "click 302", "dump", "click 223"});
  EXPECT_NE(report.find("help \"" + std::string(viewer.paths.helpPath) + "\" index"),
            std::string::npos)
      << report;
  // The dump was queued after Esc, so a control listed in it proves that the dialog was still
  // open.
  EXPECT_NE(report.find("control 237"), std::string::npos) << "closed by Esc\n" << report;
  EXPECT_NE(report.find("dialog QVOPTION closed 1"), std::string::npos) << report;
}

// Colours ----------------------------------------------------------------------------------

std::string Bars(const std::string& report, size_t from = 0) {
  // Collects the positions in the order red, green, blue, each followed by a comma, so black reads
  // "0,0,0,". Cutting the report at from makes ControlLine find the controls of a later dump.
  std::string out;
  for (int id : {IDC_CLR_RED, IDC_CLR_GREEN, IDC_CLR_BLUE}) {
    const std::string line = ControlLine(report.substr(from), id);
    const size_t pos = line.find(" pos=");
    // The value starts after the five characters of " pos=" and runs to the next space; without
    // one, substr stops at the end of the line.
    out += line.substr(pos + 5, line.find(' ', pos + 1) - pos - 5) + ",";
  }
  return out;
}

TEST_F(DialogTest, TheBarsShowTheColourChosenByTheRadioButtons) {
  // The choice outlives the dialog: start from "Text Color" whatever ran before.
  Colors({"click 516", "click 2"});
  const std::string report = Colors({"dump", "click 517", "dump", "click 2"});
  // The first "control" after the line of control 520 opens the second dump; this relies on 520
  // being the last control a dump lists.
  const size_t second = report.find("control", report.find("control 520") + 1);
  EXPECT_EQ(Bars(report), "0,0,0,");
  EXPECT_NE(ControlLine(report, IDC_CLR_RED).find("range=0..255"), std::string::npos) << report;
  EXPECT_TRUE(Checked(report, IDC_CLR_TEXT));
  EXPECT_FALSE(Checked(report, IDC_CLR_BACKGROUND));
  EXPECT_EQ(Bars(report, second), "255,255,255,");
  EXPECT_TRUE(Checked(report.substr(second), IDC_CLR_BACKGROUND));
  EXPECT_FALSE(Checked(report.substr(second), IDC_CLR_TEXT));
  // "Background" is still chosen at the next opening.
  const std::string again = Colors({"dump", "click 2"});
  // The dialog before was cancelled, so the choice of radio button is kept apart from the colours,
  // which Cancel gives up.
  EXPECT_TRUE(Checked(again, IDC_CLR_BACKGROUND));
  EXPECT_EQ(Bars(again), "255,255,255,");
}

struct StepCase {
  const char* name;
  // The bar is put here with a thumbposition scroll before the step under test.
  int start;
  // The scroll code as the script writes it, with the position after it where the code needs one,
  // as in "thumbtrack 3".
  const char* code;
  int expected;
};

// What a failing case is called.
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}

class BarStepTest : public DialogTest, public ::testing::WithParamInterface<StepCase> {};

// A page moves the component by 16 and a line by 1, held to 0..255: 100 goes to 116 or 84, while
// 250 + 16 = 266 stops at 255 and 10 - 16 stops at 0. The end-of-scroll code changes nothing.
TEST_P(BarStepTest, MovesTheComponentWithinZeroTo255) {
  const StepCase& c = GetParam();
  // The green bar edits the text colour's green component.
  const std::string report =
      Colors({"click 516", "scroll 502 thumbposition " + std::to_string(c.start),
              std::string("scroll 502 ") + c.code, "dump", "click 1"});
  // Red and blue must stay 0, so a step on one bar does not spill into the other components.
  EXPECT_EQ(Bars(report), "0," + std::to_string(c.expected) + ",0,") << report;
  EXPECT_EQ(viewer.view.colors.textColor, RGB(0, static_cast<BYTE>(c.expected), 0));
  EXPECT_EQ(viewer.view.colors.backgroundColor, 0x00FFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarStepTest,
                         ::testing::Values(StepCase{"PageRightAt250", 250, "pagedown", 255},
                                           StepCase{"PageRight", 100, "pagedown", 116},
                                           StepCase{"PageLeftAt10", 10, "pageup", 0},
                                           StepCase{"PageLeft", 100, "pageup", 84},
                                           StepCase{"LineLeftAt0", 0, "lineup", 0},
                                           StepCase{"LineRightAt255", 255, "linedown", 255},
                                           StepCase{"LineRight", 7, "linedown", 8},
                                           StepCase{"Top", 90, "top", 0},
                                           StepCase{"Bottom", 90, "bottom", 255},
                                           StepCase{"Track", 90, "thumbtrack 3", 3},
                                           StepCase{"EndScroll", 90, "endscroll", 90}),
                         [](const ::testing::TestParamInfo<StepCase>& p) { return p.param.name; });

TEST_F(DialogTest, SaveAsDefaultWritesTheProfileAndCancelRestoresTheLiveColours) {
  const std::string report =
      Colors({"click 517", "scroll 500 thumbposition 255", "scroll 502 thumbposition 128",
              "scroll 501 thumbposition 0", "click 520", "cursor", "click 2"});
  // The cursor is asked for after the save click, so this shows the arrow is back once the profile
  // has been written.
  EXPECT_NE(report.find("cursor arrow"), std::string::npos) << report;
  const std::string profile = Profile();
  EXPECT_NE(profile.find("[Quilvane]"), std::string::npos) << profile;
  // A COLORREF holds red in the low byte and green in the next: 255 + 128 * 256 = 33023.
  EXPECT_NE(profile.find("BkGndColor=33023"), std::string::npos) << profile;
  EXPECT_NE(profile.find("TextColor=0"), std::string::npos) << profile;
  EXPECT_LT(profile.find("BkGndColor"), profile.find("TextColor"));
  // Saving writes the profile but does not settle the live colours: the Cancel that follows brings
  // back white and black, while the file keeps the saved ones.
  EXPECT_EQ(viewer.view.colors.backgroundColor, 0x00FFFFFFu);
  EXPECT_EQ(viewer.view.colors.textColor, 0u);
  EXPECT_EQ(viewer.view.colors.highlightBackground, 0u);
}

TEST_F(DialogTest, OKRepaintsTheMainWindowWithTheFoundLineAndBlockInTheNewInverse) {
  Open(qvtest::NumberedLines(40));
  viewer.view.mark.markFirst = LineNumber(2);
  // The line after the block, not its last line: the rows checked below are inverse at 2 and 3 and
  // normal at 4.
  viewer.view.mark.markLast = LineNumber(4);
  viewer.view.mark.markValid = 1;
  // Background 0x000080 (dark red), text yellow 0x00FFFF.
  Colors({"click 517", "scroll 500 thumbposition 128", "scroll 502 thumbposition 0",
          "scroll 501 thumbposition 0", "click 516", "scroll 500 thumbposition 255",
          "scroll 502 thumbposition 255", "scroll 501 thumbposition 0", "click 1"});
  EXPECT_EQ(viewer.view.colors.backgroundColor, RGB(128, 0, 0));
  EXPECT_EQ(viewer.view.colors.textColor, RGB(255, 255, 0));
  // Each component is 255 minus that of the new background: 255 - 128 = 127, and twice 255 - 0 =
  // 255. The highlight text is derived from yellow in the same way and comes out blue.
  EXPECT_EQ(viewer.view.colors.highlightBackground, RGB(127, 255, 255));
  EXPECT_EQ(viewer.view.colors.highlightText, RGB(0, 0, 255));
  // The text starts one cell in; cells beyond it take the background.
  const char* normal = " 0-0 #800000/#800000 1-10 #FFFF00/#800000 11-75 #800000/#800000\n";
  const char* inverse = " 0-0 #800000/#800000 1-10 #0000FF/#7FFFFF 11-75 #800000/#800000\n";
  EXPECT_EQ(Run("colors 0 4"), std::string("00") + normal + "01" + normal + "02" + inverse + "03" +
                                   inverse + "04" + normal);
  // The found line, highlighted by the next search, takes the new inverse too.
  Queue("settext 401 \"line 00001\"");
  Queue("click 1");
  Run("key F8");
  EXPECT_EQ(Run("colors 1 1"), std::string("01") + inverse);
}

// The sample control's cells after every drawing of the sample, seen from inside the dialog.
std::vector<std::string> sampleSeen;

// Stands in for the colour dialog's own procedure: it passes every message on to SETTINGSDLG and,
// after those that redraw the sample, records the sample's first cell.
BOOL WatchSample(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled first, so that the cell read below already shows the result of this message.
  const BOOL answer = SETTINGSDLG(dialog, message, wParam, lParam);
  if (message == QVM_DRAWSAMPLE || message == WM_HSCROLL) {
    auto* cells = dynamic_cast<platform::headless::CellSurface*>(
        platform::GetSurface(GetDlgItem(dialog, IDC_CLR_SAMPLE)));
    // The cast gives null when the control's surface is not made of cells; nothing is recorded
    // then.
    if (cells != nullptr) {
      const platform::headless::Cell& first = cells->At(0, 0);
      char text[64];
      // The numbers are printed as COLORREF values, blue first, unlike the red-first colours of
      // the "colors" report: a blue of 200 over white reads C8FFFF.
      std::snprintf(text, sizeof text, "%c %06X/%06X", first.glyph, first.text, first.back);
      sampleSeen.push_back(text);
    }
  }
  return answer;
}

TEST_F(DialogTest, TheSampleIsDrawnInTheEditedColoursAfterPaintsAndMoves) {
  // The list is shared by the whole file, so entries of an earlier run have to go first.
  sampleSeen.clear();
  for (const char* line : {"click 517", "scroll 501 thumbposition 200", "click 1"}) Queue(line);
  ColorsDialogData data{&viewer.view.colors, viewer.paths.profilePath};
  // Opened directly rather than by the menu command, because the watching procedure has to take
  // the place of the usual one. The call returns when the dialog has closed, so data may live on
  // the stack.
  DialogBoxParam(viewer.shell.instance, "SETTINGS", window(), WatchSample, &data);
  // Stops the test here when too little was drawn: front and back of an empty vector are
  // undefined, and a single entry could not show both the old and the new colour.
  ASSERT_GE(sampleSeen.size(), 2u);
  EXPECT_EQ(sampleSeen.front(), "D 000000/FFFFFF");  // black on white after the first paint
  EXPECT_EQ(sampleSeen.back(), "D 000000/C8FFFF");   // blue 200 in the background
}

}  // namespace
