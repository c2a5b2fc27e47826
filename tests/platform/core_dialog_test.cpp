// Dialogs and controls as the viewer's dialogs rely on them: the modal loop with Enter, Esc
// and Tab, automatic radio groups, the edit field's changed flag and focus notifications,
// the drop-down list, the scroll-bar control and modeless dialogs.
#include <gtest/gtest.h>

#include "platform/core/failures.h"
#include "tests/platform/core_support.h"
#include "tests/platform/core_window_support.h"

namespace core_test {
namespace {

// Filled by TestDlg and read by the tests; CoreDialog::SetUp replaces the whole record, so nothing
// carries over from one test to the next.
struct DialogRecord {
  std::vector<std::string> notes;  // "command ID CODE", "hscroll CODE POS ID"
  // What TestDlg answers to WM_INITDIALOG. TRUE puts the focus on the first tab stop, FALSE leaves
  // it on the dialog itself.
  BOOL initAnswer = TRUE;
  // Kept after the dialog has gone, so that a test can check that DialogBox destroyed the window.
  HWND dialog = nullptr;
};

// A function-local static, because TestDlg is a plain callback and has no way to reach the
// fixture.
DialogRecord& Rec() {
  static DialogRecord rec;
  return rec;
}

// Messages use the 16-bit packing: WM_COMMAND has the control's ID in wParam and the notification
// code in the high word of lParam.
BOOL TestDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto bits = static_cast<uint32_t>(lParam);
  switch (message) {
    case WM_INITDIALOG:
      Rec().dialog = dialog;
      return Rec().initAnswer;
    case WM_COMMAND:
      Rec().notes.push_back("command " + std::to_string(wParam) + " " +
                            std::to_string(HIWORD(bits)));
      // The results 10 and 20 differ from the button IDs, so a test can tell that the value given
      // to EndDialog is what DialogBox returned.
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

// Must build exactly the text that TestDlg records for WM_COMMAND, or the comparisons in the tests
// stop matching.
std::string Note(int id, WORD code) {
  return "command " + std::to_string(id) + " " + std::to_string(code);
}

// Finds the note at any position. Tests that also care about order or extra notifications compare
// the whole vector instead.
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
    // Has to be set before CreateDialog, which sends WM_INITDIALOG while it is still creating the
    // dialog.
    Rec().initAnswer = initAnswer;
    HWND d = CreateDialog(nullptr, "TESTDLG", main, TestDlg);
    EXPECT_NE(d, nullptr);
    ShowWindow(d, SW_SHOWNORMAL);
    // Drops whatever creation and showing recorded, so that tests can compare the notes exactly.
    Rec().notes.clear();
    return d;
  }

  // Runs keys through a modeless dialog as a program's loop with IsDialogMessage would.
  void PumpDialog(HWND d) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A TRUE answer means that the message has been dealt with already; dispatching it as well
      // would deliver the key twice.
      if (!IsDialogMessage(d, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
  }
};

// DialogBox returns only when the dialog ends, so the input is queued beforehand as backend steps.
// The modal loop runs one step each time it finds nothing to do: type, Tab, then check and press
// Enter. Enter presses the default button, which sends IDOK, and TestDlg turns that into 10.
TEST_F(CoreDialog, ModalLoopWithTypingTabAndEnter) {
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
    // The returned length leaves out the terminator: 3 for "abc".
    EXPECT_EQ(GetDlgItemText(d, kIdEdit, text, sizeof text), 3);
    EXPECT_STREQ(text, "abc");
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
  EXPECT_EQ(DialogBox(nullptr, "TESTDLG", main, TestDlg), 20);
  // A missing template gives -1, which cannot be confused with the 10 or 20 of a dialog that ran.
  EXPECT_EQ(DialogBox(nullptr, "NOSUCH", main, TestDlg), -1);
}

TEST_F(CoreDialog, InitAnsweringFalseLeavesTheFocusToTheDialog) {
  HWND d = Modeless();
  EXPECT_EQ(GetFocus(), d);  // nothing chosen: the dialog itself
  platform::InputKey(VK_TAB, 9);
  PumpDialog(d);
  EXPECT_EQ(GetFocus(), GetDlgItem(d, kIdEdit));  // Tab starts at the first tab stop
  // The order is that of the controls in the template. The other radio buttons and the scroll bar
  // have no WS_TABSTOP and are passed over, and after IDCANCEL the focus wraps round to the edit
  // field.
  for (int id : {kIdCheck, kIdRadioA, kIdCombo, IDOK, IDCANCEL, kIdEdit}) {
    platform::InputKey(VK_TAB, 9);
    PumpDialog(d);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
  }
}

TEST_F(CoreDialog, ClicksOnButtonsAndAutomaticRadioGroups) {
  HWND d = Modeless();
  // Checked beforehand to show that clicks on A and B leave the next group alone; WS_GROUP on C is
  // what separates them.
  CheckDlgButton(d, kIdRadioC, 1);
  struct Case {
    int click;
    bool a, b, c, plain, check;
  };
  // The rows run in order on one dialog, so each expects the state left by the row before. The two
  // kIdCheck rows, for instance, switch the box on and then off again.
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
    EXPECT_EQ(Rec().notes, std::vector<std::string>{Note(c.click, BN_CLICKED)});
    EXPECT_EQ(GetFocus(), GetDlgItem(d, c.click));
    EXPECT_EQ(IsDlgButtonChecked(d, kIdRadioA) != 0, c.a);
    EXPECT_EQ(IsDlgButtonChecked(d, kIdRadioB) != 0, c.b);
    EXPECT_EQ(IsDlgButtonChecked(d, kIdRadioC) != 0, c.c);
    EXPECT_EQ(IsDlgButtonChecked(d, kIdPlainRadio) != 0, c.plain);
    EXPECT_EQ(IsDlgButtonChecked(d, kIdCheck) != 0, c.check);
  }
  // The loop ended with B checked, so this shows both halves of the call: A is set and the rest of
  // the range A to B is cleared.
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
  SendMessage(edit, EM_LIMITTEXT, 5, 0);
  // "TXT" already takes 3 of the 5 characters allowed, so only the space and the A still fit.
  platform::InputType(" ABCDEF");
  char text[16];
  GetDlgItemText(d, kIdEdit, text, sizeof text);
  EXPECT_STREQ(text, "TXT A");  // typing stops at the limit
  EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), 1);
  EXPECT_EQ(GetDlgItemText(d, kIdEdit, text, 3), 2);  // size - 1 characters at most
  EXPECT_STREQ(text, "TX");
  Rec().notes.clear();
  platform::InputFocus(GetDlgItem(d, kIdCombo));
  // Exactly one note: the edit field reports losing the focus, and the combo box reports nothing
  // on gaining it.
  EXPECT_EQ(Rec().notes, std::vector<std::string>{Note(kIdEdit, EN_KILLFOCUS)});
  // settext moves the focus in and replaces the text as typed, up to the limit.
  platform::InputSetText(edit, "LONGER TEXT");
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
  // The answer is the length of the string, 10 for "Text Files", not an index.
  EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 0, TextParam(first)), 10);
  EXPECT_STREQ(first, "Text Files");
  // 0xFFFF is -1 in 16 bits and starts the search at the top of the list. The match is by prefix
  // and ignores case, so "hex" finds "Hex Files" at index 1.
  EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, 0xFFFF, TextParam("hex")), 1);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, 0xFFFF, TextParam("none")), CB_ERR);
  EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 5, TextParam(first)), CB_ERR);
  EXPECT_TRUE(Rec().notes.empty());  // the program's own selections do not notify
  // Stands for the user's choice, so unlike CB_SELECTSTRING above it notifies the dialog and moves
  // the focus.
  platform::InputSelect(combo, 0);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Rec().notes, std::vector<std::string>{Note(kIdCombo, CBN_SELCHANGE)});
  EXPECT_EQ(GetFocus(), combo);
}

TEST_F(CoreDialog, ScrollBarControl) {
  HWND d = Modeless();
  HWND bar = GetDlgItem(d, kIdBar);
  SetScrollRange(bar, SB_CTL, 0, 255, FALSE);
  SetScrollPos(bar, SB_CTL, 300, TRUE);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 255);
  EXPECT_EQ(platform::GetControl(bar).position, 255);
  platform::InputControlScroll(bar, SB_THUMBTRACK, 17);
  // The parts are the code SB_THUMBTRACK (5), the position 17 and the control's ID.
  EXPECT_EQ(Rec().notes, std::vector<std::string>{"hscroll 5 17 501"});
}

TEST_F(CoreDialog, ModelessDialogsAndTheirFailure) {
  // Only the next creation fails, so the Modeless call below succeeds.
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
  // EndDialog was not called here, so the dialog is reported closed with result 0.
  EXPECT_EQ(core.backend.events.back(), "closed TESTDLG 0");
}

TEST_F(CoreDialog, MessageBoxDisablesItsOwnerAndHasADefaultCaption) {
  core.backend.boxAnswers = {IDRETRY};
  EXPECT_EQ(MessageBox(main, "Cannot print", nullptr, MB_RETRYCANCEL | MB_ICONSTOP), IDRETRY);
  // The backend notes the owner's state while the box is up, which is how the test sees the
  // disabling that is undone by the time MessageBox returns.
  EXPECT_EQ(core.backend.events.back(),
            "box Error: Cannot print retrycancel icon 1 owner disabled");
  EXPECT_EQ(IsWindowEnabled(main), TRUE);
  MessageBox(main, "Text not Found", "Quilvane", MB_ICONEXCLAMATION);
  EXPECT_EQ(core.backend.events.back(), "box Quilvane: Text not Found ok icon 3 owner disabled");
}

// The core chooses the buttons; a box closed without one, or answering one it does not have,
// answers what Esc would.
TEST_F(CoreDialog, MessageBoxAnswersOnlyItsOwnButtons) {
  // The backend returns pressed as the user's choice, and answer is what the program must get. In
  // the MB_OK row IDRETRY names no button of the box, so the program gets IDOK.
  const struct {
    UINT style;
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
    // The space before and " icon" after make this match the whole button list; a bare "yesno"
    // would also be found in "yesnocancel".
    EXPECT_NE(core.backend.events.back().find(std::string(" ") + c.buttons + " icon"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace core_test
