// Dialogs and controls as the viewer's dialogs rely on them: the modal loop with Enter, Esc
// and Tab, automatic radio groups, the edit field's changed flag and focus notifications,
// the drop-down list, the scroll-bar control and modeless dialogs.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/failures.h"
#include "tests/platform/core_support.h"
#include "tests/platform/core_window_support.h"

namespace core_test {
namespace {

// Plays a user's input into dialogs and checks what their procedure is told. TestDlg writes each
// WM_COMMAND and WM_HSCROLL as a line of text into the one record behind Rec(), and the tests
// compare those lines together with focus, check marks and text. A modal dialog blocks its caller,
// so its input is queued beforehand as backend steps; a modeless one gets its keys through
// PumpDialog. The record outlives each test, so CoreDialog::SetUp has to reset it. The tests of
// mnemonics and message-box keys call plain functions and need no window.
struct DialogRecord {
  std::vector<std::string> notes;  // "command ID CODE", "hscroll CODE POS ID"
  BOOL initAnswer = TRUE;
  HWND dialog = nullptr;
};

// A dialog procedure is handed no pointer to the fixture, so both sides reach the record through
// this static.
DialogRecord& Rec() {
  static DialogRecord rec;
  return rec;
}

BOOL TestDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Both messages pack two 16-bit values here. WM_COMMAND has the notification code in the high
  // word; WM_HSCROLL has the position in the low word and the control's id in the high one.
  const auto bits = static_cast<uint32_t>(lParam);
  switch (message) {
    case WM_INITDIALOG:
      Rec().dialog = dialog;
      return Rec().initAnswer;
    case WM_COMMAND:
      Rec().notes.push_back("command " + std::to_string(wParam) + " " +
                            std::to_string(HIWORD(bits)));
      // 10 and 20 differ from the ids themselves, so a DialogBox result of 10 or 20 shows that it
      // came through this EndDialog call.
      if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dialog, wParam == IDOK ? 10 : 20);
      return TRUE;
    case WM_HSCROLL:
      Rec().notes.push_back("hscroll " + std::to_string(wParam) + " " +
                            std::to_string(LOWORD(bits)) + " " + std::to_string(HIWORD(bits)));
      return TRUE;
    default:
      return FALSE;
  }
}

// Must spell a note exactly as TestDlg does, because the tests compare whole strings.
std::string Note(int id, WORD code) {
  return "command " + std::to_string(id) + " " + std::to_string(code);
}

// Finds the note anywhere in the record. Tests that also care about order or about extra notes
// compare the whole vector instead.
bool Noted(const std::string& note) {
  const auto& n = Rec().notes;
  return std::find(n.begin(), n.end(), note) != n.end();
}

class CoreDialog : public ::testing::Test {
 protected:
  CoreFixture core;
  HWND main = nullptr;

  void SetUp() override {
    Rec() = DialogRecord{};
    main = MakeTestWindow();
    ShowWindow(main, SW_SHOWNORMAL);
    core.Pump();
  }

  // A shown modeless dialog; by default its WM_INITDIALOG answers FALSE (no first focus).
  HWND Modeless(BOOL initAnswer = FALSE) {
    // Set before the dialog is created, because WM_INITDIALOG arrives during CreateDialog.
    Rec().initAnswer = initAnswer;
    HWND d = CreateDialog(nullptr, "TESTDLG", main, TestDlg);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // HWND cannot do.
    EXPECT_NE(d, nullptr);
    ShowWindow(d, SW_SHOWNORMAL);
    // Drops whatever creating and showing the dialog notified, so a test sees only what its own
    // input causes.
    Rec().notes.clear();
    return d;
  }

  // Runs keys through a modeless dialog as a program's loop with IsDialogMessage would.
  void PumpDialog(HWND d) {
    MSG msg;
    // PeekMessage ends the loop once the queue is empty, where GetMessage would go on to ask the
    // backend for input.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A message that IsDialogMessage has handled must not be dispatched as well, or the control
      // would get the key twice.
      if (!IsDialogMessage(d, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
  }
};

TEST_F(CoreDialog, ModalLoopWithTypingTabAndEnter) {
  // DialogBox returns only after the dialog has closed, so everything to do meanwhile is queued
  // here first. Tab and the check of its effect are separate steps, because a key is only queued
  // and the modal loop has to process it in between.
  auto& steps = core.backend.steps;
  steps.push_back([this] {
    EXPECT_EQ(IsWindowEnabled(main), FALSE);  // the owner is disabled meanwhile
    HWND d = platform::ActiveModal();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, kIdEdit));  // WM_INITDIALOG answered TRUE
    platform::InputType("abc");
  });
  steps.push_back([] { platform::InputKey(VK_TAB, 9); });
  steps.push_back([] {
    HWND d = platform::ActiveModal();
    EXPECT_EQ(GetFocus(), GetDlgItem(d, kIdCheck));
    EXPECT_TRUE(Noted(Note(kIdEdit, EN_KILLFOCUS)));
    char text[8];
    // The result counts the characters without the closing NUL: 3 for "abc".
    EXPECT_EQ(GetDlgItemText(d, kIdEdit, text, sizeof text), 3);
    EXPECT_STREQ(text, "abc");
    // The focus is on the check box, yet Enter clicks OK, the default button; TestDlg then ends
    // the dialog with 10.
    platform::InputKey(VK_RETURN, 13);
  });
  EXPECT_EQ(DialogBox(nullptr, "TESTDLG", main, TestDlg), 10);
  EXPECT_TRUE(Noted(Note(IDOK, BN_CLICKED)));
  EXPECT_EQ(IsWindowEnabled(main), TRUE);
  EXPECT_FALSE(IsWindow(Rec().dialog));
  EXPECT_EQ(GetActiveWindow(), main);
  const std::vector<std::string> events{"open TESTDLG", "closed TESTDLG 10"};
  EXPECT_EQ(core.backend.events, events);
}

TEST_F(CoreDialog, EscapeAndLostInputCancel) {
  core.backend.steps.push_back([] { platform::InputKey(VK_ESCAPE, 27); });
  EXPECT_EQ(DialogBox(nullptr, "TESTDLG", main, TestDlg), 20);
  EXPECT_TRUE(Noted(Note(IDCANCEL, BN_CLICKED)));
  // A backend that will give no more input cancels the dialog instead of hanging.
  Rec().notes.clear();
  // No step is left for this run. The result 20 shows that the cancelling reached TestDlg as
  // IDCANCEL and was not just a fixed failure value.
  EXPECT_EQ(DialogBox(nullptr, "TESTDLG", main, TestDlg), 20);
  EXPECT_EQ(DialogBox(nullptr, "NOSUCH", main, TestDlg), -1);
}

TEST_F(CoreDialog, InitAnsweringFalseLeavesTheFocusToTheDialog) {
  HWND d = Modeless();
  EXPECT_EQ(GetFocus(), d);  // nothing chosen: the dialog itself
  platform::InputKey(VK_TAB, 9);
  PumpDialog(d);
  EXPECT_EQ(GetFocus(), GetDlgItem(d, kIdEdit));  // Tab starts at the first tab stop
  // Six Tabs go round once and end at the edit field again. The other radio buttons and the scroll
  // bar are absent from the list, so Tab has to pass over them.
  for (int id : {kIdCheck, kIdRadioA, kIdCombo, IDOK, IDCANCEL, kIdEdit}) {
    platform::InputKey(VK_TAB, 9);
    PumpDialog(d);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
  }
}

TEST_F(CoreDialog, ClicksOnButtonsAndAutomaticRadioGroups) {
  HWND d = Modeless();
  // C belongs to another group than A and B. It is checked first so that every row can show that
  // clicks elsewhere leave it alone.
  CheckDlgButton(d, kIdRadioC, 1);
  struct Case {
    int click;
    bool a, b, c, plain, check;
  };
  // The rows build on each other, since nothing is reset between them: B stays checked from the
  // second row on, and the two clicks on the check box set it and clear it again.
  const Case cases[] = {
      {kIdRadioA, true, false, true, false, false},
      {kIdRadioB, false, true, true, false, false},
      {kIdPlainRadio, false, true, true, false, false},  // plain: only notifies
      {kIdCheck, false, true, true, false, true},
      {kIdCheck, false, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click);
    Rec().notes.clear();
    platform::InputClick(GetDlgItem(d, c.click));
    // Comparing the whole record proves a single notification per click, with none from the button
    // that lost its mark.
    EXPECT_EQ(Rec().notes, std::vector<std::string>{Note(c.click, BN_CLICKED)});
    EXPECT_EQ(GetFocus(), GetDlgItem(d, c.click));
    EXPECT_EQ(IsDlgButtonChecked(d, kIdRadioA) != 0, c.a);
    EXPECT_EQ(IsDlgButtonChecked(d, kIdRadioB) != 0, c.b);
    EXPECT_EQ(IsDlgButtonChecked(d, kIdRadioC) != 0, c.c);
    EXPECT_EQ(IsDlgButtonChecked(d, kIdPlainRadio) != 0, c.plain);
    EXPECT_EQ(IsDlgButtonChecked(d, kIdCheck) != 0, c.check);
  }
  // B is still checked from the table, so this has to clear it as well as set A.
  CheckRadioButton(d, kIdRadioA, kIdRadioB, kIdRadioA);
  EXPECT_EQ(IsDlgButtonChecked(d, kIdRadioA), 1);
  EXPECT_EQ(IsDlgButtonChecked(d, kIdRadioB), 0);
}

TEST_F(CoreDialog, EditChangedFlagLimitAndFocusNotifications) {
  HWND d = Modeless();
  HWND edit = GetDlgItem(d, kIdEdit);
  SetDlgItemText(d, kIdEdit, "TXT");
  EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), 0);  // setting the text clears it
  platform::InputFocus(edit);
  EXPECT_TRUE(Noted(Note(kIdEdit, EN_SETFOCUS)));
  // The limit counts the text already there: "TXT" has 3 characters, so of " ABCDEF" only the
  // space and the A fit into 5.
  SendMessage(edit, EM_LIMITTEXT, 5, 0);
  platform::InputType(" ABCDEF");
  char text[16];
  GetDlgItemText(d, kIdEdit, text, sizeof text);
  EXPECT_STREQ(text, "TXT A");  // typing stops at the limit
  EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), 1);
  EXPECT_EQ(GetDlgItemText(d, kIdEdit, text, 3), 2);  // size - 1 characters at most
  EXPECT_STREQ(text, "TX");
  Rec().notes.clear();
  platform::InputFocus(GetDlgItem(d, kIdCombo));
  // The combo box takes the focus without a note of its own; only the edit field reports the
  // change.
  EXPECT_EQ(Rec().notes, std::vector<std::string>{Note(kIdEdit, EN_KILLFOCUS)});
  // settext moves the focus in and replaces the text as typed, up to the limit.
  platform::InputSetText(edit, "LONGER TEXT");
  // The limit of 5 set above still holds, so the 11 characters are cut to "LONGE".
  GetDlgItemText(d, kIdEdit, text, sizeof text);
  EXPECT_STREQ(text, "LONGE");
  EXPECT_EQ(GetFocus(), edit);
  SendMessage(edit, EM_SETMODIFY, 0, 0);
  EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), 0);
}

TEST_F(CoreDialog, DropDownList) {
  HWND d = Modeless();
  HWND combo = GetDlgItem(d, kIdCombo);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, TextParam("Text Files")), 0);
  EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, TextParam("Hex Files")), 1);
  EXPECT_EQ(SendDlgItemMessage(d, kIdCombo, CB_GETCOUNT, 0, 0), 2);
  char first[32];
  // The message carries no buffer size, so the buffer must be large enough for the entry. The
  // answer is its length, 10 for "Text Files".
  EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 0, TextParam(first)), 10);
  EXPECT_STREQ(first, "Text Files");
  // 0xFFFF starts the search at the top of the list. The text is matched as a beginning and
  // without regard to case, so "hex" finds "Hex Files" at index 1.
  EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, 0xFFFF, TextParam("hex")), 1);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, 0xFFFF, TextParam("none")), CB_ERR);
  EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 5, TextParam(first)), CB_ERR);
  EXPECT_TRUE(Rec().notes.empty());  // the program's own selections do not notify
  // A selection made by the user, unlike those above, notifies the dialog once and moves the focus
  // to the list.
  platform::InputSelect(combo, 0);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Rec().notes, std::vector<std::string>{Note(kIdCombo, CBN_SELCHANGE)});
  EXPECT_EQ(GetFocus(), combo);
}

TEST_F(CoreDialog, ScrollBarControl) {
  HWND d = Modeless();
  HWND bar = GetDlgItem(d, kIdBar);
  SetScrollRange(bar, SB_CTL, 0, 255, FALSE);
  // 300 lies beyond the range of 0 to 255 and is held at 255, both in what the program reads back
  // and in the control's own state.
  SetScrollPos(bar, SB_CTL, 300, TRUE);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 255);
  EXPECT_EQ(platform::GetControl(bar).position, 255);
  platform::InputControlScroll(bar, SB_THUMBTRACK, 17);
  // SB_THUMBTRACK is 5, 17 is the tracked position and 501 the bar's id.
  EXPECT_EQ(Rec().notes, std::vector<std::string>{"hscroll 5 17 501"});
}

TEST_F(CoreDialog, ModelessDialogsAndTheirFailure) {
  // Armed for one creation only: the next CreateDialog fails and the one inside Modeless succeeds.
  platform::ArmFailure(platform::Failure::CreateDialog, 1);
  EXPECT_EQ(CreateDialog(nullptr, "TESTDLG", main, TestDlg), nullptr);
  HWND d = Modeless();
  EXPECT_EQ(platform::Dialogs(), std::vector<HWND>{d});
  EXPECT_EQ(platform::ActiveModal(), nullptr);
  // Keys reach the modeless dialog's controls through IsDialogMessage.
  platform::InputFocus(GetDlgItem(d, kIdEdit));
  platform::InputKey('Q', 'q');
  PumpDialog(d);
  char text[8];
  GetDlgItemText(d, kIdEdit, text, sizeof text);
  EXPECT_STREQ(text, "q");
  DestroyWindow(d);
  EXPECT_TRUE(platform::Dialogs().empty());
  // Destroyed without EndDialog, so the reported result is 0.
  EXPECT_EQ(core.backend.events.back(), "closed TESTDLG 0");
}

TEST_F(CoreDialog, MessageBoxDisablesItsOwnerAndHasADefaultCaption) {
  core.backend.boxAnswers = {IDRETRY};
  EXPECT_EQ(MessageBox(main, "Cannot print", nullptr, MB_RETRYCANCEL | MB_ICONSTOP), IDRETRY);
  EXPECT_EQ(core.backend.events.back(),
            "box Error: Cannot print retrycancel icon 1 owner disabled");
  // The event text shows the owner disabled while the box was open; it has to be usable again
  // afterwards.
  EXPECT_EQ(IsWindowEnabled(main), TRUE);
  MessageBox(main, "Text not Found", "Quilvane", MB_ICONEXCLAMATION);
  EXPECT_EQ(core.backend.events.back(), "box Quilvane: Text not Found ok icon 3 owner disabled");
}

// The core chooses the buttons; a box closed without one, or answering one it does not have,
// answers what Esc would.
TEST_F(CoreDialog, MessageBoxAnswersOnlyItsOwnButtons) {
  const struct {
    UINT style;
    // 0 means closed without a button. The answer need not be a button of the box: Abort, Retry,
    // Ignore answered with IDOK gives IDCANCEL.
    int pressed;
    int answer;
    const char* buttons;
  } cases[] = {
      {MB_YESNOCANCEL, IDNO, IDNO, "yesnocancel"},
      {MB_YESNOCANCEL, 0, IDCANCEL, "yesnocancel"},
      {MB_OK, IDRETRY, IDOK, "ok"},
      {MB_ABORTRETRYIGNORE, IDOK, IDCANCEL, "abortretryignore"},
      {MB_YESNO | MB_ICONQUESTION, IDYES, IDYES, "yesno"},
      {MB_OKCANCEL, 0, IDCANCEL, "okcancel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buttons);
    core.backend.boxAnswers = {c.pressed};
    EXPECT_EQ(MessageBox(main, "t", "c", c.style), c.answer);
    // The space before and " icon" after the name keep "ok" from matching inside "okcancel".
    EXPECT_NE(core.backend.events.back().find(std::string(" ") + c.buttons + " icon"),
              std::string::npos);
  }
}

// The dialog manager's keys, the same for every backend: Tab and Shift+Tab, arrows in a group
// of radio buttons, mnemonics with Alt or alone, and a focused scroll bar's keys.
class CoreDialogKeys : public CoreDialog {
 protected:
  HWND d = nullptr;
  void SetUp() override {
    // The base runs first: it creates the owner window and resets the record, which would
    // otherwise undo the initAnswer set next.
    CoreDialog::SetUp();
    Rec().initAnswer = TRUE;
    d = CreateDialog(nullptr, "KEYSDLG", main, TestDlg);
    ASSERT_NE(d, nullptr);
    ShowWindow(d, SW_SHOWNORMAL);
    Rec().notes.clear();
  }
  // A character of -1 is passed for keys that type nothing, such as the arrows. The key is only
  // queued, so the pump has to follow before the focus can be checked.
  void Press(WPARAM key, int character, UINT modifiers = 0) {
    platform::InputKey(key, character, modifiers);
    PumpDialog(d);
  }
  int Focused() { return GetDlgCtrlID(GetFocus()); }
};

TEST_F(CoreDialogKeys, TabAndShiftTabVisitEveryStopBothWays) {
  const std::vector<int> forward{kIdCheck, kIdRadioA, kIdPlainRadio, kIdBar,
                                 IDOK,     IDCANCEL,  kIdEdit};
  ASSERT_EQ(Focused(), kIdEdit);
  for (int id : forward) {
    Press(VK_TAB, 9);
    EXPECT_EQ(Focused(), id);
  }
  // The reversed list begins with the edit field, where the focus already is, hence the + 1: the
  // first Shift+Tab goes to Cancel and the last to the check box.
  for (auto it = forward.rbegin() + 1; it != forward.rend(); ++it) {
    Press(VK_TAB, 9, platform::kKeyShift);
    EXPECT_EQ(Focused(), *it);
  }
  EXPECT_EQ(Focused(), kIdCheck);
  Press(VK_TAB, 9, platform::kKeyShift);
  EXPECT_EQ(Focused(), kIdEdit);
  Press(VK_TAB, 9, platform::kKeyShift);
  EXPECT_EQ(Focused(), IDCANCEL);  // back from the first stop wraps to the last
  // Cancel had the focus several times, but Tab only moves there and must not click it.
  EXPECT_FALSE(Noted(Note(IDCANCEL, BN_CLICKED)));
}

TEST_F(CoreDialogKeys, ArrowsMoveAndCheckWithinTheGroupOnly) {
  // Gives A both the focus and the check mark, the state from which the first row starts.
  platform::InputClick(GetDlgItem(d, kIdRadioA));
  struct Case {
    WPARAM key;
    int focus;
    bool a, b;
  };
  // Each row starts where the one before ended. A and B are the whole group, so Down from B wraps
  // to A.
  const Case cases[] = {
      {VK_DOWN, kIdRadioB, false, true},  {VK_DOWN, kIdRadioA, true, false},  // wraps
      {VK_UP, kIdRadioB, false, true},    {VK_LEFT, kIdRadioA, true, false},
      {VK_RIGHT, kIdRadioB, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Rec().notes.clear();
    Press(c.key, -1);
    EXPECT_EQ(Focused(), c.focus);
    EXPECT_EQ(IsDlgButtonChecked(d, kIdRadioA) != 0, c.a);
    EXPECT_EQ(IsDlgButtonChecked(d, kIdRadioB) != 0, c.b);
    EXPECT_EQ(Rec().notes, std::vector<std::string>{Note(c.focus, BN_CLICKED)});
  }
  // A radio button alone in its group stays, and says nothing.
  SetFocus(GetDlgItem(d, kIdPlainRadio));
  Rec().notes.clear();
  Press(VK_DOWN, -1);
  EXPECT_EQ(Focused(), kIdPlainRadio);
  EXPECT_TRUE(Rec().notes.empty());
}

TEST_F(CoreDialogKeys, MnemonicsClickButtonsAndFocusWhatALabelNames) {
  struct Case {
    const char* name;
    int from;  // the focus before the key
    WPARAM key;
    int character;
    UINT modifiers;
    int focus;          // after
    std::string note;   // what the dialog was told, or empty
    const char* typed;  // the edit field's text after
  };
  const UINT alt = platform::kKeyAlt;
  const Case cases[] = {
      {"Alt on a button", kIdEdit, 'I', 'i', alt, kIdCheck, Note(kIdCheck, BN_CLICKED), ""},
      {"Alt on a label", IDOK, 'F', 'f', alt, kIdEdit, "", ""},
      {"Alt on a group box", kIdEdit, 'D', 'd', alt, kIdRadioB, "", ""},
      {"Alt on the bar's label", kIdEdit, 'L', 'l', alt, kIdBar, "", ""},
      {"Alt on the default button", kIdEdit, 'S', 's', alt, IDOK, Note(IDOK, BN_CLICKED), ""},
      {"the second letter", kIdEdit, 'P', 'p', alt, kIdRadioA, Note(kIdRadioA, BN_CLICKED), ""},
      {"a letter alone", IDCANCEL, 'I', 'i', 0, kIdCheck, Note(kIdCheck, BN_CLICKED), ""},
      {"a letter in a field", kIdEdit, 'I', 'i', 0, kIdEdit, "", "i"},
      {"&& is no mnemonic", kIdEdit, 'C', 'c', alt, kIdEdit, "", ""},
      {"no such letter", kIdCheck, 'Q', 'q', alt, kIdCheck, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDlgItemText(d, kIdEdit, "");
    // Every row starts with B checked, because the row for P checks A, and the group box row
    // expects the focus on B, the checked button.
    CheckRadioButton(d, kIdRadioA, kIdRadioB, kIdRadioB);
    SetFocus(GetDlgItem(d, c.from));
    Rec().notes.clear();
    Press(c.key, c.character, c.modifiers);
    EXPECT_EQ(Focused(), c.focus);
    std::vector<std::string> notes;
    // The edit field notifies when the focus enters or leaves it and when it is typed into. Those
    // notes are left out, so the table lists only button clicks.
    for (const std::string& n : Rec().notes)
      if (n.rfind("command " + std::to_string(kIdEdit), 0) != 0) notes.push_back(n);
    EXPECT_EQ(notes,
              c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note});
    char text[8];
    GetDlgItemText(d, kIdEdit, text, sizeof text);
    EXPECT_STREQ(text, c.typed);
  }
}

TEST_F(CoreDialogKeys, FocusedScrollBarMovesByItsKeys) {
  SetFocus(GetDlgItem(d, kIdBar));
  const std::pair<WPARAM, WPARAM> cases[] = {{VK_LEFT, SB_LINEUP},  {VK_RIGHT, SB_LINEDOWN},
                                             {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN},
                                             {VK_HOME, SB_TOP},     {VK_END, SB_BOTTOM}};
  // Each key gives two notes, the movement and then SB_ENDSCROLL. For Left, SB_LINEUP is 0 and
  // SB_ENDSCROLL is 8, so they read "hscroll 0 0" and "hscroll 8 0", each followed by the bar's
  // id.
  for (const auto& [key, code] : cases) {
    Rec().notes.clear();
    Press(key, -1);
    const std::string id = " 0 " + std::to_string(kIdBar);
    EXPECT_EQ(Rec().notes,
              (std::vector<std::string>{"hscroll " + std::to_string(code) + id,
                                        "hscroll " + std::to_string(SB_ENDSCROLL) + id}));
  }
}

TEST(Mnemonics, OneReadingOfTheMarks) {
  struct Case {
    const char* text;
    char mnemonic;
    const char* shown;
    // Index of the mnemonic letter in the shown text, not in the marked one: in "Fish & Chips" the
    // C is at 7. With two marks, as in "&x&y", the first one counts and both disappear.
    size_t at;
  };
  const Case cases[] = {
      {"&File", 'F', "File", 0},
      {"File", 0, "File", std::string::npos},
      {"Fish && &Chips", 'C', "Fish & Chips", 7},
      {"a&&b", 0, "a&b", std::string::npos},
      {"end&", 0, "end&", std::string::npos},
      {"&x&y", 'X', "xy", 0},
      {"&1 name", '1', "1 name", 0},
      {"", 0, "", std::string::npos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::MnemonicOf(c.text), c.mnemonic);
    size_t at = 0;
    EXPECT_EQ(platform::ShownText(c.text, &at), c.shown);
    EXPECT_EQ(at, c.at);
  }
}

TEST(MessageBoxKeys, FocusMnemonicsEnterAndEsc) {
  platform::MessageBoxRequest box;
  for (const platform::MessageButton& b : platform::kMessageButtons)
    if (b.id == IDYES || b.id == IDNO || b.id == IDCANCEL) box.buttons.push_back(b);
  box.escape = IDCANCEL;  // buttons: Cancel, Yes, No (in the table's order)
  struct Case {
    const char* name;
    WPARAM key;
    int character;
    UINT modifiers;
    // An answer of -1 keeps the box open; focus is an index into box.buttons.
    int answer, focus;
  };
  // Each row starts on button 0, so Left and Shift+Tab wrap to 2, and Enter and Space press
  // Cancel. Esc answers 0, closed without a button, which MessageBox turns into the box's escape
  // answer.
  const Case cases[] = {
      {"Tab", VK_TAB, 9, 0, -1, 1},
      {"Shift+Tab", VK_TAB, 9, platform::kKeyShift, -1, 2},
      {"Right", VK_RIGHT, -1, 0, -1, 1},
      {"Left", VK_LEFT, -1, 0, -1, 2},
      {"Enter", VK_RETURN, 13, 0, IDCANCEL, 0},
      {"Space", VK_SPACE, ' ', 0, IDCANCEL, 0},
      {"Esc", VK_ESCAPE, 27, 0, 0, 0},
      {"n alone", 'N', 'n', 0, IDNO, 0},
      {"Alt+Y", 'Y', 'y', platform::kKeyAlt, IDYES, 0},
      {"Ctrl+Y", 'Y', 25, platform::kKeyControl, -1, 0},
      {"no such letter", 'Q', 'q', 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int focus = 0;
    EXPECT_EQ(platform::MessageBoxKey(box, &focus, c.key, c.character, c.modifiers), c.answer);
    EXPECT_EQ(focus, c.focus);
  }
  box.escape = 0;
  int focus = 0;
  EXPECT_EQ(platform::MessageBoxKey(box, &focus, VK_ESCAPE, 27, 0), -1);  // Esc needs one
}

// An exception that reaches a procedure's edge ends the program with a report, instead of
// leaving what the procedure half did (and what refers into its unwound frames) in place.
LRESULT ThrowingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only this one message throws. The messages sent while the window is created must pass, or
  // there would be no window to test.
  if (message == WM_USER + 1) throw std::out_of_range("basic_string::substr");
  return DefWindowProc(window, message, wParam, lParam);
}

BOOL ThrowingDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // An int is not a std::exception and has no text to report, which leads to the "unknown type"
  // wording.
  if (message == WM_COMMAND && wParam == IDOK) throw 7;
  return TestDlg(dialog, message, wParam, lParam);
}

TEST_F(CoreDialog, AnExceptionAtAProceduresEdgeIsAReportedFault) {
  // In this style the child process runs the test again from its start instead of continuing from
  // a fork at the assertion.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  WNDCLASS wc{};
  wc.lpfnWndProc = ThrowingProc;
  wc.lpszClassName = "Thrower";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND thrower = CreateWindow("Thrower", "t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(thrower, nullptr);
  // The statement runs in a child process, so the exit is observed here and the test can go on to
  // the dialog. SendMessage calls the procedure directly; WM_USER is 0x0400, hence message 0x0401.
  EXPECT_EXIT(SendMessage(thrower, WM_USER + 1, 0, 0),
              testing::ExitedWithCode(platform::kFaultExitCode),
              "internal error in the window procedure of class Thrower \\(message 0x0401\\): "
              "basic_string::substr; the program ends");
  HWND d = CreateDialog(nullptr, "TESTDLG", main, ThrowingDlg);
  ASSERT_NE(d, nullptr);
  EXPECT_EXIT(SendMessage(d, WM_COMMAND, IDOK, 0),
              testing::ExitedWithCode(platform::kFaultExitCode),
              "internal error in the dialog procedure of TESTDLG \\(message 0x0111\\): an "
              "exception of unknown type");
}

}  // namespace
}  // namespace core_test
