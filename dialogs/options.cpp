// The Display Mode dialog (QVOPTION): file type, display, ASCII filter, warnings and the two
// extension lists, edited in working copies one at a time through the drop-down list.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "dialogs/dialogs.h"
#include "resources/qvdlg.h"
#include "state/viewer.h"

namespace {

constexpr int kListSize = 80;  // 79 characters and the NUL

// Edited in place of the options' own lists, so Cancel has nothing to undo; CommitOptions copies
// them back.
char workTextExtensions[kListSize];
char workHexExtensions[kListSize];
int currentList = 0;  // 0 the text list, 1 the hex list, any other value none
// The display mode and filter at opening, which CommitOptions compares with the new ones to set
// optionsChanged.
uint16_t savedHexDisplay = 0;
uint16_t savedAsciiFilter = 0;

OptionsDialogData& Data(HWND dialog) {
  return *static_cast<OptionsDialogData*>(GetWindowData(dialog));
}

uint16_t Checked(HWND dialog, int id) {
  return IsDlgButtonChecked(dialog, id) != 0 ? 1 : 0;
}

// Null when the drop-down list has no selection, for which CB_GETCURSEL gives -1. The field is
// then shown empty, and text typed into it is dropped.
char* CurrentWorkList() {
  if (currentList == 0) return workTextExtensions;
  if (currentList == 1) return workHexExtensions;
  return nullptr;
}

void ShowCurrentList(HWND dialog) {
  const char* list = CurrentWorkList();
  SetDlgItemText(dialog, IDC_OPT_EXTENSIONS, list != nullptr ? list : "");
}

// The field's text goes to the list it shows, upper-cased, once the user has changed it.
void StoreFieldText(HWND dialog) {
  if (SendDlgItemMessage(dialog, IDC_OPT_EXTENSIONS, EM_GETMODIFY, 0, 0) != 1) return;
  char text[kListSize] = {};
  // The text is cut to 79 characters. The array starts zeroed, so copying all 80 bytes below also
  // clears what a longer old list left behind.
  GetDlgItemText(dialog, IDC_OPT_EXTENSIONS, text, kListSize);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  char* list = CurrentWorkList();
  if (list != nullptr) std::memcpy(list, text, kListSize);
}

void InitOptions(HWND dialog) {
  OptionsDialogData& data = Data(dialog);
  DisplayOptions& options = *data.options;
  savedHexDisplay = *data.hexDisplay;
  savedAsciiFilter = options.asciiFilter;
  options.optionsChanged = 0;
  CenterDialog(dialog);

  // The order of the tests decides when more than one flag is 1: auto detect wins over hex, and
  // hex over text, so at most one of the three buttons is checked.
  int fileType = 0;
  if (options.autoDetect == 1) {
    fileType = IDC_OPT_AUTODETECT;
  } else if (options.hexFileType == 1) {
    fileType = IDC_OPT_HEXTYPE;
  } else if (options.textFileType == 1) {
    fileType = IDC_OPT_TEXTTYPE;
  }
  for (int id : {IDC_OPT_AUTODETECT, IDC_OPT_HEXTYPE, IDC_OPT_TEXTTYPE}) {
    CheckDlgButton(dialog, id, id == fileType ? 1 : 0);
  }
  CheckRadioButton(dialog, IDC_OPT_HEXDISPLAY, IDC_OPT_TEXTDISPLAY,
                   *data.hexDisplay != 0 ? IDC_OPT_HEXDISPLAY : IDC_OPT_TEXTDISPLAY);
  CheckDlgButton(dialog, IDC_OPT_ASCIIFILTER, options.asciiFilter == 1 ? 1 : 0);
  CheckDlgButton(dialog, IDC_OPT_WARNINGS, options.warningsOn == 1 ? 1 : 0);

  if (SendDlgItemMessage(dialog, IDC_OPT_LISTCHOICE, CB_GETCOUNT, 0, 0) == 0) {
    SendDlgItemMessage(dialog, IDC_OPT_LISTCHOICE, CB_ADDSTRING, 0, TextParam("Text Files"));
    SendDlgItemMessage(dialog, IDC_OPT_LISTCHOICE, CB_ADDSTRING, 0, TextParam("Hex Files"));
  }
  // Selects entry 0 through its own text; the -1 makes the search start at the top of the list.
  // The selection then agrees with currentList = 0 below.
  char first[kListSize] = {};
  SendDlgItemMessage(dialog, IDC_OPT_LISTCHOICE, CB_GETLBTEXT, 0, TextParam(first));
  SendDlgItemMessage(dialog, IDC_OPT_LISTCHOICE, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     TextParam(first));

  std::memcpy(workTextExtensions, options.textExtensions, kListSize);
  std::memcpy(workHexExtensions, options.hexExtensions, kListSize);
  // Guarantees a NUL within the 80 bytes, so strlen in CommitOptions gives 79 at most.
  workTextExtensions[kListSize - 1] = '\0';
  workHexExtensions[kListSize - 1] = '\0';
  currentList = 0;
  ShowCurrentList(dialog);
}

void CommitOptions(HWND dialog) {
  OptionsDialogData& data = Data(dialog);
  DisplayOptions& options = *data.options;
  // What was typed last counts even when the field never lost the focus (Enter in the field).
  StoreFieldText(dialog);
  options.autoDetect = Checked(dialog, IDC_OPT_AUTODETECT);
  options.hexFileType = Checked(dialog, IDC_OPT_HEXTYPE);
  options.textFileType = Checked(dialog, IDC_OPT_TEXTTYPE);
  *data.hexDisplay = Checked(dialog, IDC_OPT_HEXDISPLAY);
  options.asciiFilter = Checked(dialog, IDC_OPT_ASCIIFILTER);
  options.warningsOn = Checked(dialog, IDC_OPT_WARNINGS);
  // The copies below leave out the NUL, so this zeroing supplies it and wipes the tail of a longer
  // old list, as when 20 characters shrink to 5.
  std::memset(options.textExtensions, 0, sizeof options.textExtensions);
  std::memset(options.hexExtensions, 0, sizeof options.hexExtensions);
  std::memcpy(options.textExtensions, workTextExtensions, std::strlen(workTextExtensions));
  std::memcpy(options.hexExtensions, workHexExtensions, std::strlen(workHexExtensions));
  // Only the filter and the display mode count here: new extensions, file type or warnings are
  // stored but leave optionsChanged at 0. A setting switched and switched back before OK also
  // gives 0, since the opening values are compared.
  options.optionsChanged =
      (options.asciiFilter != savedAsciiFilter || *data.hexDisplay != savedHexDisplay) ? 1 : 0;
}

}  // namespace

BOOL QVOPTIONDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (GetWindowData(dialog) == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      InitOptions(dialog);
      return FALSE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_OPT_LISTCHOICE:
          if (HIWORD(static_cast<uint32_t>(lParam)) == CBN_SELCHANGE) {
            // Going to the drop-down list takes the focus from the field, which stores its text in
            // the old list first. currentList must change before the field is refilled, so that
            // later text goes to the list shown.
            currentList = static_cast<int>(
                SendDlgItemMessage(dialog, IDC_OPT_LISTCHOICE, CB_GETCURSEL, 0, 0));
            ShowCurrentList(dialog);
            SetFocus(GetDlgItem(dialog, IDC_OPT_EXTENSIONS));
          }
          return FALSE;
        case IDC_OPT_EXTENSIONS:
          if (HIWORD(static_cast<uint32_t>(lParam)) == EN_KILLFOCUS) StoreFieldText(dialog);
          return FALSE;
        case IDC_OPT_OK:
          CommitOptions(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        // EndDialog gives 1 here as on OK, so the result does not tell the two apart. The other
        // options and the display mode are still as they were, since edits sit in the controls and
        // the working copies.
        case IDC_OPT_CANCEL:
          Data(dialog).options->optionsChanged = 0;
          EndDialog(dialog, 1);
          return TRUE;
        case IDC_OPT_HELP:
          WinHelp(dialog, Data(dialog).helpPath, HELP_INDEX, 0);
          return FALSE;
        default:
          return FALSE;  // Esc (IDCANCEL) among them: the dialog stays open
      }
    default:
      return FALSE;
  }
}
