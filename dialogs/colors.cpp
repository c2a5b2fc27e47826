// The colour dialog (SETTINGS): three bars edit the text or the background colour, a sample
// line shows the result, Save as Default stores both colours in the profile.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "dialogs/dialogs.h"
#include "display/background.h"
#include "resources/qvdlg.h"
#include "state/profilenames.h"
#include "state/viewer.h"

namespace {

constexpr int kSampleSize = 49;  // 48 characters and the NUL

// Which colour the bars edit; kept between openings for the program's lifetime.
uint16_t editTextColor = 1;
// Working copies of both colours, each component 0 to 255. The two sets live side by side, so
// switching the radio buttons loses no edit, and the shared ColorSettings are not touched until OK
// or Save as Default.
uint16_t textRed, textGreen, textBlue;
uint16_t backRed, backGreen, backBlue;
// The colours as they stood when the dialog opened. Cancel copies them back, which matters once
// Save as Default has overwritten the shared ones.
ColorSettings savedColors;
char sampleText[kSampleSize];
// Taken in InitColors and released in CloseColors. Null means there is nothing to draw on, which
// DrawSample tests first.
HDC sampleDC = nullptr;

COLORREF EditedText() {
  return RGB(static_cast<BYTE>(textRed), static_cast<BYTE>(textGreen), static_cast<BYTE>(textBlue));
}
COLORREF EditedBack() {
  return RGB(static_cast<BYTE>(backRed), static_cast<BYTE>(backGreen), static_cast<BYTE>(backBlue));
}

// The dialog's owner: the main window, whose background the colours are.
HWND MainWindow(HWND dialog) {
  return GetParent(dialog);
}

ColorsDialogData& Data(HWND dialog) {
  return *static_cast<ColorsDialogData*>(GetWindowData(dialog));
}

void SetThumb(HWND dialog, int bar, uint16_t value) {
  SetScrollPos(GetDlgItem(dialog, bar), SB_CTL, value, TRUE);
}

// Needed after a switch of colour as well as at the start: both colours share the three bars, so
// the thumbs must move to the components of the one now edited.
void ShowEditedColor(HWND dialog) {
  const bool text = editTextColor == 1;
  SetThumb(dialog, IDC_CLR_RED, text ? textRed : backRed);
  SetThumb(dialog, IDC_CLR_GREEN, text ? textGreen : backGreen);
  SetThumb(dialog, IDC_CLR_BLUE, text ? textBlue : backBlue);
}

void SelectRadio(HWND dialog) {
  SendDlgItemMessage(dialog, IDC_CLR_TEXT, BM_SETCHECK, editTextColor == 1 ? 1 : 0, 0);
  SendDlgItemMessage(dialog, IDC_CLR_BACKGROUND, BM_SETCHECK, editTextColor == 1 ? 0 : 1, 0);
}

void DrawSample() {
  if (sampleDC == nullptr) return;
  SetBkMode(sampleDC, OPAQUE);
  SetTextColor(sampleDC, EditedText());
  SetBkColor(sampleDC, EditedBack());
  TextOut(sampleDC, 0, 0, sampleText, static_cast<int>(std::strlen(sampleText)));
}

void InitColors(HWND dialog) {
  CenterDialog(dialog);
  savedColors = *Data(dialog).colors;
  for (int bar : {IDC_CLR_RED, IDC_CLR_GREEN, IDC_CLR_BLUE}) {
    SetScrollRange(GetDlgItem(dialog, bar), SB_CTL, 0, 255, FALSE);
  }
  const COLORREF text = Data(dialog).colors->textColor;
  const COLORREF back = Data(dialog).colors->backgroundColor;
  textRed = GetRValue(text);
  textGreen = GetGValue(text);
  textBlue = GetBValue(text);
  backRed = GetRValue(back);
  backGreen = GetGValue(back);
  backBlue = GetBValue(back);
  ShowEditedColor(dialog);
  sampleDC = GetDC(GetDlgItem(dialog, IDC_CLR_SAMPLE));
  std::memset(sampleText, 0, sizeof sampleText);
  GetDlgItemText(dialog, IDC_CLR_SAMPLE, sampleText, kSampleSize);
  if (sampleDC != nullptr) SetBkMode(sampleDC, OPAQUE);
  SelectRadio(dialog);
}

// Works out the new component from the current one, kept within 0 to 255, then moves the thumb
// itself, since a scroll bar control only reports the action. Codes not listed, such as
// SB_ENDSCROLL, keep the value and just redraw.
void MoveBar(HWND dialog, int bar, WPARAM code, uint16_t position) {
  const bool text = editTextColor == 1;
  uint16_t* component = nullptr;
  switch (bar) {
    case IDC_CLR_RED:
      component = text ? &textRed : &backRed;
      break;
    case IDC_CLR_GREEN:
      component = text ? &textGreen : &backGreen;
      break;
    case IDC_CLR_BLUE:
      component = text ? &textBlue : &backBlue;
      break;
    default:
      return;
  }
  int value = *component;
  switch (code) {
    case SB_LINEUP:
      value = value > 0 ? value - 1 : 0;
      break;
    case SB_LINEDOWN:
      value = value < 255 ? value + 1 : 255;
      break;
    case SB_PAGEUP:
      value = value > 16 ? value - 16 : 0;
      break;
    case SB_PAGEDOWN:
      // The limit is 239: 238 goes to 254, while 239 and above go to 255, so a page step cannot
      // pass the end of the range.
      value = value < 255 - 16 ? value + 16 : 255;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      value = position > 255 ? 255 : position;
      break;
    case SB_TOP:
      value = 0;
      break;
    case SB_BOTTOM:
      value = 255;
      break;
    default:
      break;
  }
  *component = static_cast<uint16_t>(value);
  SetThumb(dialog, bar, *component);
  DrawSample();
}

// Puts both colours through GetNearestColor, so what is stored is what the main window's device
// can show, whereas OK keeps the edited values. The shared colours change too, but the background
// brush is not replaced and the dialog stays open.
void SaveAsDefault(HWND dialog) {
  HWND main = MainWindow(dialog);
  HDC dc = GetDC(main);
  SendMessage(main, QVM_WAITCURSOR, 0, 0);
  Data(dialog).colors->backgroundColor = GetNearestColor(dc, EditedBack());
  Data(dialog).colors->textColor = GetNearestColor(dc, EditedText());
  ReleaseDC(main, dc);
  char value[16];
  // A COLORREF is written as one decimal number with red in the low byte: red 255, green 128, blue
  // 0 gives 255 + 128 * 256 = 33023.
  std::snprintf(value, sizeof value, "%lu",
                static_cast<unsigned long>(Data(dialog).colors->backgroundColor));
  WritePrivateProfileString(kProfileSection, kKeyBackgroundColor, value, Data(dialog).profilePath);
  std::snprintf(value, sizeof value, "%lu",
                static_cast<unsigned long>(Data(dialog).colors->textColor));
  WritePrivateProfileString(kProfileSection, kKeyTextColor, value, Data(dialog).profilePath);
  SendMessage(main, QVM_ARROWCURSOR, 0, 0);
}

BOOL CloseColors(HWND dialog) {
  ReleaseDC(GetDlgItem(dialog, IDC_CLR_SAMPLE), sampleDC);
  // Cleared so that a DrawSample after the release returns at once instead of drawing on a DC
  // already given back.
  sampleDC = nullptr;
  EndDialog(dialog, 1);
  return TRUE;
}

}  // namespace

BOOL SETTINGSDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The branches below reach the colours through Data, which dereferences this pointer without a
  // test.
  if (GetWindowData(dialog) == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      InitColors(dialog);
      return TRUE;
    case WM_PAINT:
      // The dialog manager paints the dialog first; the sample goes over it afterwards.
      PostMessage(dialog, QVM_DRAWSAMPLE, 0, 0);
      return FALSE;
    case QVM_DRAWSAMPLE:
      DrawSample();
      return TRUE;
    case WM_HSCROLL:
      // The high word of lParam names the bar by its control ID, the low word is the thumb
      // position, and wParam is the scroll code alone.
      MoveBar(dialog, HIWORD(static_cast<uint32_t>(lParam)), wParam,
              LOWORD(static_cast<uint32_t>(lParam)));
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_CLR_TEXT:
        case IDC_CLR_BACKGROUND:
          editTextColor = wParam == IDC_CLR_TEXT ? 1 : 0;
          SelectRadio(dialog);
          ShowEditedColor(dialog);
          return TRUE;
        case IDC_CLR_SAVE:
          SaveAsDefault(dialog);
          return FALSE;
        case IDOK: {
          HWND main = MainWindow(dialog);
          HDC dc = GetDC(main);
          Data(dialog).colors->backgroundColor = EditedBack();
          Data(dialog).colors->textColor = EditedText();
          ApplyBackgroundBrush(main, dc, Data(dialog).colors->backgroundColor);
          ReleaseDC(main, dc);
          return CloseColors(dialog);
        }
        // Values already written by Save as Default stay in the profile; only the shared colours
        // go back.
        case IDCANCEL:
          *Data(dialog).colors = savedColors;
          return CloseColors(dialog);
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
