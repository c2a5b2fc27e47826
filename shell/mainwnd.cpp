// The main window procedure: message routing, the key table, menu enabling, the shell's own
// commands (Open, Exit, About, the display switches, Help Index) and the title they compose.
// Go To, Reload, Follow End and the recent files live in goto.cpp, reload.cpp and recent.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/dialogs.h"
#include "display/counting.h"
#include "display/display.h"
#include "display/farpage.h"
#include "display/viewlines.h"
#include "fileaccess/charsets.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "print/print.h"
#include "resources/qvdlg.h"
#include "search/search.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "state/hexrows.h"
#include "state/pathname.h"
#include "state/profilenames.h"

namespace {

struct KeyRow {
  WPARAM key;
  UINT message;
  WPARAM wParam;
};

// Searched from the first row; keys send their commands whatever the menu's state.
constexpr KeyRow kKeyTable[] = {
    {VK_PRIOR, WM_VSCROLL, SB_PAGEUP},   {VK_NEXT, WM_VSCROLL, SB_PAGEDOWN},
    {VK_HOME, WM_VSCROLL, SB_TOP},       {VK_END, WM_VSCROLL, SB_BOTTOM},
    {VK_UP, WM_VSCROLL, SB_LINEUP},      {VK_DOWN, WM_VSCROLL, SB_LINEDOWN},
    {VK_LEFT, WM_HSCROLL, SB_PAGELEFT},  {VK_RIGHT, WM_HSCROLL, SB_PAGERIGHT},
    {VK_F2, WM_COMMAND, IDM_BEGINMARK},  {VK_F3, WM_COMMAND, IDM_MARKEND},
    {VK_F5, WM_COMMAND, IDM_UNMARK},     {VK_F6, WM_COMMAND, IDM_COPYBLOCK},
    {VK_F7, WM_COMMAND, IDM_PRINTBLOCK}, {VK_F8, WM_COMMAND, IDM_FIND},
    {VK_F9, WM_COMMAND, IDM_FINDNEXT},
};

// The desktop's usual keys beside the described ones, searched before them: a row matches its
// key with exactly its Shift and Ctrl (the described rows match whatever is held).
struct AcceleratorRow {
  WPARAM key;
  bool shift, control;
  UINT message;
  WPARAM wParam;
};
constexpr AcceleratorRow kAcceleratorTable[] = {
    {VK_F9, true, false, WM_COMMAND, IDM_FINDPREVIOUS},
    {VK_F1, false, false, WM_COMMAND, IDM_HELPINDEX},
    {VK_DOWN, true, false, QVM_EXTENDBLOCK, SB_LINEDOWN},
    {VK_UP, true, false, QVM_EXTENDBLOCK, SB_LINEUP},
    {VK_NEXT, true, false, QVM_EXTENDBLOCK, SB_PAGEDOWN},
    {VK_PRIOR, true, false, QVM_EXTENDBLOCK, SB_PAGEUP},
    // Ctrl with + (Shift held or not, the main keys' or the keypad's), -, 0: the zoom.
    {VK_OEM_PLUS, false, true, WM_COMMAND, IDM_ZOOMIN},
    {VK_OEM_PLUS, true, true, WM_COMMAND, IDM_ZOOMIN},
    {VK_ADD, false, true, WM_COMMAND, IDM_ZOOMIN},
    {VK_OEM_MINUS, false, true, WM_COMMAND, IDM_ZOOMOUT},
    {VK_SUBTRACT, false, true, WM_COMMAND, IDM_ZOOMOUT},
    {'0', false, true, WM_COMMAND, IDM_ZOOMNORMAL},
};

void CopyBlockOrPage(HWND window, Viewer& viewer);

// Ctrl with a letter comes as its control character.
struct CharRow {
  WPARAM character;
  UINT command;  // a command, or 0 for action
  void (*action)(HWND, Viewer&) = nullptr;
};
constexpr WPARAM Ctrl(char letter) {
  return static_cast<WPARAM>(letter - 'A' + 1);
}
constexpr CharRow kCharTable[] = {
    {Ctrl('G'), IDM_GOTO}, {Ctrl('R'), IDM_RELOAD},         {Ctrl('O'), IDM_OPEN},
    {Ctrl('F'), IDM_FIND}, {Ctrl('P'), IDM_PRINTFILE},      {Ctrl('Q'), IDM_EXIT},
    {Ctrl('W'), IDM_EXIT}, {Ctrl('C'), 0, CopyBlockOrPage},
};

// Ctrl+C: the block when one is marked, else the page.
void CopyBlockOrPage(HWND window, Viewer& viewer) {
  SendMessage(window, WM_COMMAND, viewer.view.mark.markValid == 1 ? IDM_COPYBLOCK : IDM_COPYPAGE,
              0);
}

// The keys of the pager many users know, beside the viewer's own (no letter had a meaning in
// the main window).
constexpr KeyRow kPagerTable[] = {
    {' ', WM_VSCROLL, SB_PAGEDOWN}, {'b', WM_VSCROLL, SB_PAGEUP},  {'j', WM_VSCROLL, SB_LINEDOWN},
    {'k', WM_VSCROLL, SB_LINEUP},   {'g', WM_VSCROLL, SB_TOP},     {'G', WM_VSCROLL, SB_BOTTOM},
    {'q', WM_COMMAND, IDM_EXIT},    {'&', WM_COMMAND, IDM_FILTER},
};

// Find forward or backward, the search again in its direction or the other, and sideways to
// a line's start or end: answers whether character is one of these keys.
bool PagerSearchKey(HWND window, Viewer& viewer, WPARAM character) {
  SearchState& search = viewer.search;
  switch (character) {
    case '/':
    case '?':
      search.searchForward = character == '/' ? 1 : 0;
      SendMessage(window, WM_COMMAND, IDM_FIND, 0);
      return true;
    case 'n':
      SendMessage(window, WM_COMMAND, IDM_FINDNEXT, 0);
      return true;
    case 'N': {
      const uint16_t forward = search.searchForward;
      search.searchForward = forward != 0 ? 0 : 1;
      SendMessage(window, WM_COMMAND, IDM_FINDNEXT, 0);
      search.searchForward = forward;
      return true;
    }
    case '$':
    case '0':
      ScrollToLineEdge(window, viewer.document, viewer.view, character == '$');
      return true;
    default:
      return false;
  }
}

void SetTitle(HWND window, Viewer& viewer) {
  SetWindowText(window, viewer.shell.titleText);
}

// While the lines are counted the title says how far; after Esc stopped the count, that the
// document is the lines counted; after a read failed, that it is the bytes read.
void AppendCountState(Viewer& viewer) {
  char* title = viewer.shell.titleText;
  size_t used = std::strlen(title);
  if (viewer.document.window.snapshot != nullptr && used + 1 < sizeof viewer.shell.titleText) {
    // A file whose size the system does not know: the title gives the bytes read.
    if (viewer.titleBytes) {
      std::snprintf(title + used, sizeof viewer.shell.titleText - used, " (snapshot)");
    } else {
      std::snprintf(title + used, sizeof viewer.shell.titleText - used, " (snapshot, %lld bytes)",
                    static_cast<long long>(viewer.document.fileSize));
    }
    used = std::strlen(title);
  }
  const Document& doc = viewer.document;
  if (doc.readError != 0 && doc.window.countDone == 1 && used + 1 < sizeof viewer.shell.titleText) {
    std::snprintf(title + used, sizeof viewer.shell.titleText - used,
                  " (read error: %llu bytes shown)",
                  static_cast<unsigned long long>(doc.window.documentSize));
    return;
  }
  if (doc.compression != Compression::none && used + 1 < sizeof viewer.shell.titleText) {
    // A compressed file: its format, and the decompressed size once it is known.
    const char* format = CompressionName(doc.compression);
    const size_t room = sizeof viewer.shell.titleText - used;
    if (doc.decompressed == nullptr) {
      std::snprintf(title + used, room, " (%s compressed bytes)", format);
    } else if (doc.decompressed->Extent().final) {
      std::snprintf(title + used, room, " (%s compressed, %llu bytes)", format,
                    static_cast<unsigned long long>(doc.decompressed->Extent().known));
    } else {
      std::snprintf(title + used, room, " (%s compressed)", format);
    }
    used = std::strlen(title);
  }
  if (viewer.document.window.rowScheme != RowScheme::lines ||
      used + 1 >= sizeof viewer.shell.titleText) {
    return;
  }
  if (viewer.document.window.countDone == 0) {
    std::snprintf(title + used, sizeof viewer.shell.titleText - used, " counting lines %d%%",
                  CountPercent(viewer.document));
  } else if (viewer.document.window.countStopped == 1) {
    std::snprintf(title + used, sizeof viewer.shell.titleText - used,
                  " (count stopped: %lld lines shown)",
                  static_cast<long long>(viewer.document.textLineCount.get()));
  }
}

}  // namespace

void NoteWorkEnded(ShellState& shell) {
  shell.workEnded = true;
  shell.workEndedAt = GetTickCount();
}

void ComposeLinesTitle(Viewer& viewer, const char* name) {
  viewer.titleName = name;
  viewer.titleBytes = false;
  std::snprintf(viewer.shell.titleText, sizeof viewer.shell.titleText, "%s    %s    %lld  Lines ",
                viewer.shell.windowTitle, name,
                static_cast<long long>(viewer.document.textLineCount.get()));
  AppendCountState(viewer);
  AppendFilterState(viewer);
}

// After Open: two blanks before "Bytes"; after the display commands: two before "[".
void ComposeBytesTitle(Viewer& viewer, const char* name, bool afterOpen) {
  viewer.titleName = name;
  viewer.titleBytes = true;
  viewer.titleAfterOpen = afterOpen;
  const char* format =
      afterOpen ? "%s    %s    %lld  Bytes [%0*llx H]" : "%s    %s    %lld Bytes  [%0*llx H]";
  const long long size = viewer.document.fileSize;
  // The size in hex as wide as the rows' offsets.
  std::snprintf(viewer.shell.titleText, sizeof viewer.shell.titleText, format,
                viewer.shell.windowTitle, name, size, DocumentOffsetDigits(viewer.document),
                static_cast<unsigned long long>(size));
  AppendCountState(viewer);
}

namespace {

// An Esc that comes this soon after a count, a search or a print ended was meant to stop it,
// not to close the window: it was pressed while the work still ran.
constexpr DWORD kEscapeGrace = 500;

bool WorkJustEnded(const ShellState& shell) {
  return shell.workEnded && GetTickCount() - shell.workEndedAt < kEscapeGrace;
}

// Once a load or its count has met damaged or cut-short compressed data (or a read error), a
// box says where; the document is what came before it. Said once for a file and a place, so
// that reading the same file again does not say it again; a file that Follow End watches grow
// is cut short only for now.
void TellSourceFailure(HWND window, Viewer& viewer) {
  Document& doc = viewer.document;
  if (doc.fileLoaded != 1) return;
  SourceRead failure = doc.failure;
  char text[300];
  const char* after = "\n\nWhat comes before it is shown.";
  switch (failure.status) {
    case SourceStatus::corrupt:
      std::snprintf(text, sizeof text, "The compressed data is damaged at byte %llu of the file.%s",
                    static_cast<unsigned long long>(failure.at), after);
      break;
    case SourceStatus::tooLarge:
      std::snprintf(text, sizeof text,
                    "Decompressing needs more memory than can be had, at byte %llu of the file.%s",
                    static_cast<unsigned long long>(failure.at), after);
      break;
    case SourceStatus::readFailed:
      std::snprintf(text, sizeof text, "The file could not be read at byte %llu: %s.%s",
                    static_cast<unsigned long long>(failure.at), std::strerror(failure.error),
                    after);
      break;
    default: {
      const bool cutShort = doc.decompressed != nullptr && doc.window.countDone == 1 &&
                            doc.window.countStopped == 0 && !doc.decompressed->Extent().final;
      if (!cutShort || FollowEndOn(viewer)) return;
      failure.status = SourceStatus::incomplete;
      failure.at = doc.decompressed->CompressedFrontier();
      std::snprintf(text, sizeof text,
                    "The compressed data ends early, at byte %llu of the file.%s",
                    static_cast<unsigned long long>(failure.at), after);
      break;
    }
  }
  if (viewer.failureToldPath == doc.loadedPath && viewer.failureTold.status == failure.status &&
      viewer.failureTold.at == failure.at) {
    return;
  }
  viewer.failureToldPath = doc.loadedPath;
  viewer.failureTold = failure;
  MessageBox(window, text, "Quilvane", MB_OK | MB_ICONEXCLAMATION);
}

// A step of the count: the title, the scroll range and the page follow the lines counted.
void OnCountProgress(HWND window, Viewer& viewer) {
  if (viewer.document.window.countDone == 0) {
    viewer.shell.countRunning = true;
  } else if (viewer.shell.countRunning) {
    viewer.shell.countRunning = false;
    NoteWorkEnded(viewer.shell);
  }
  if (viewer.document.fileLoaded != 1) return;
  // A page shown by its offset takes its number once the count has it, and stays.
  if (SettleFarTop(viewer.document, viewer.view)) InvalidateRect(window, nullptr, TRUE);
  if (!viewer.titleName.empty()) {
    if (viewer.titleBytes) {
      ComposeBytesTitle(viewer, viewer.titleName.c_str(), viewer.titleAfterOpen);
    } else {
      ComposeLinesTitle(viewer, viewer.titleName.c_str());
    }
  } else {
    // A document never titled keeps the plain caption; the count's state follows it.
    std::snprintf(viewer.shell.titleText, sizeof viewer.shell.titleText, "%s",
                  viewer.shell.windowTitle);
    AppendCountState(viewer);
  }
  SetTitle(window, viewer);
  View& view = viewer.view;
  const LineNumber shown = ViewLineCount(viewer.document, view);
  if (view.firstPaintDone == 1) view.lineLimit = shown;
  const uint16_t pageLines = view.pageLines;
  UpdateScrollRanges(window, viewer.document, viewer.view);
  FollowThumb(window, viewer.document, viewer.view);
  // A page that ended with the lines counted so far shows more of them now; so does a
  // filter's page, whose lines are shown as the count reaches them.
  if (view.pageLines != pageLines || view.bottomLine > shown ||
      (IsFiltered(view) && view.bottomLine < view.topLine + view.pageLines)) {
    InvalidateRect(window, nullptr, TRUE);
  }
  TellSourceFailure(window, viewer);
}

// Esc stops a count in progress; otherwise, unless it came right after some work ended, it
// closes the window.
void OnEscape(HWND window, Viewer& viewer) {
  if (StopFilter(window, viewer)) return;
  if (viewer.document.window.countDone == 0) {
    StopCount(viewer.document);
    viewer.document.window.countStopped = 1;
    OnCountProgress(window, viewer);
    return;
  }
  if (WorkJustEnded(viewer.shell)) return;
  PostMessage(window, WM_CLOSE, 0, 0);
}

// Searches and printing run to their end inside their command.
bool IsLongWork(UINT command) {
  switch (command) {
    case IDM_FIND:
    case IDM_FINDNEXT:
    case IDM_FINDPREVIOUS:
    case IDM_PRINTTOEND:
    case IDM_PRINTPAGE:
    case IDM_PRINTBLOCK:
    case IDM_PRINTFILE:
      return true;
    default:
      return false;
  }
}

void RepaintNow(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
  SendMessage(window, WM_PAINT, 0, 0);
}

// wasHex: the document was shown in hex when the command began.
void SwitchToText(HWND window, Viewer& viewer, bool wasHex) {
  ComposeLinesTitle(viewer, ShownPath(viewer.document.fileName));
  SetTitle(window, viewer);
  viewer.view.maxLineWidth = LongestLineWidth(viewer.document, viewer.view.hexDisplay == 1);
  UpdateScrollRanges(window, viewer.document, viewer.view);
  if (wasHex) {
    // Open on the line holding the first byte of the hex view's top row.
    viewer.view.targetTopLine = LineAtAddress(viewer.document, viewer.view.topAddress);
    viewer.view.targetTopRow = 0;
  } else {
    // topAddress is not kept current by text scrolling: stay on the lines shown.
    viewer.view.targetTopLine = viewer.view.topLine;
  }
  RepaintNow(window);
}

void SwitchToHex(HWND window, Viewer& viewer) {
  // Hex rows are the document's bytes: the filter gives way to them.
  if (FilterShown(viewer)) {
    EndFilter(window, viewer);
    viewer.view.hexDisplay = 1;
  }
  const LineNumber line = viewer.view.targetTopLine;
  viewer.view.hexSkipLine = kNoLine;  // the page starts at the line's first row
  PositionWindow(viewer.document, line);
  viewer.view.topAddress = LineStart(viewer.document, line);
  ComposeBytesTitle(viewer, ShownPath(viewer.document.fileName), false);
  SetTitle(window, viewer);
  // The hex row, its margin and one more column.
  viewer.view.maxLineWidth =
      HexRowLength(DocumentOffsetDigits(viewer.document)) + kHexLineWidth - kHexRowLength;
  UpdateScrollRanges(window, viewer.document, viewer.view);
  RepaintNow(window);
}

// The folder of the file shown, where the Open dialog starts.
const char* ShownFolder(const Document& doc) {
  static char folder[kPathSize];
  // A pipe's spool lies in no folder of the user's: the dialog starts where it would at first.
  if (doc.fileLoaded != 1 || GetSpoolState(doc.fileName) != SPOOL_NONE ||
      IsStandardInput(doc.fileName))
    return nullptr;
  const char* name = doc.fileName;
  const char* slash = std::strrchr(name, '/');
  if (slash == nullptr) return ".";
  const auto length = static_cast<size_t>(slash == name ? 1 : slash - name);
  std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(length), name);
  return folder;
}

void OpenCommand(HWND window, Viewer& viewer) {
  viewer.shell.openDialogRecord.lpstrInitialDir = ShownFolder(viewer.document);
  const BOOL chosen = GetOpenFileName(&viewer.shell.openDialogRecord);
  if (!chosen && viewer.document.fileLoaded == 1) {
    // A cancelled dialog reads the current file again as Reload does: past its first window
    // the view stays on the lines it showed.
    ReloadCommand(window, viewer);
    return;
  }
  if (chosen) {
    std::snprintf(viewer.document.fileName, sizeof viewer.document.fileName, "%s",
                  viewer.shell.openPath);
  }
  // A cancelled dialog reads the current file again. A failed load leaves no document: the
  // old one must not stay on screen.
  if (LoadFile(viewer, viewer.document.fileName) == 0) {
    InvalidateRect(window, nullptr, TRUE);
    return;
  }
  CountInBackground(window, viewer.document);
  if (!chosen) {
    InvalidateRect(window, nullptr, TRUE);
    return;
  }
  NoteRecentFile(window, viewer.document.fileName);
  ShowOpenedDocument(window, viewer);
}

}  // namespace

void ComposeOpenedTitle(Viewer& viewer) {
  if (viewer.view.hexDisplay == 1) {
    ComposeBytesTitle(viewer, viewer.document.fileTitle, true);
  } else {
    ComposeLinesTitle(viewer, viewer.document.fileTitle);
  }
}

void ShowOpenedDocument(HWND window, Viewer& viewer) {
  MarkState& mark = viewer.view.mark;
  mark.markFirst = kNoLine;
  mark.markLast = kNoLine;
  mark.markValid = 0;
  viewer.view.foundLine = kNoLine;
  viewer.view.foundOffset = viewer.view.foundColumn = -1;
  viewer.view.highlightFound = 0;
  ComposeOpenedTitle(viewer);
  SetTitle(window, viewer);
  UpdateScrollRanges(window, viewer.document, viewer.view);
  View& view = viewer.view;
  view.firstPaintDone = 0;
  view.farTop = -1;
  view.topLine = LineNumber(0);
  view.paintedTopLine = LineNumber(0);
  view.targetTopLine = LineNumber(0);
  view.topRow = 0;
  view.paintedTopRow = 0;
  view.targetTopRow = 0;
  view.topAddress = LineStart(viewer.document, LineNumber(0));
  view.vScrollPos = 0;
  view.firstColumn = 0;
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

namespace {

void ExitCommand(HWND window, Viewer& viewer) {
  SaveSettings(window, viewer);
  PostMessage(window, WM_CLOSE, 0, 0);
}

void AboutCommand(HWND window, Viewer& viewer) {
  DialogBox(viewer.shell.instance, "ABOUTBX", window, ABOUT);
}

void SetupColorsCommand(HWND window, Viewer& viewer) {
  ColorsDialogData data{&viewer.view.colors, viewer.paths.profilePath};
  DialogBoxParam(viewer.shell.instance, "SETTINGS", window, SETTINGSDLG, &data);
  UpdateHighlightColors(viewer);
}

void TextDisplayCommand(HWND window, Viewer& viewer) {
  if (viewer.options.hexFileType == 1) return;
  const bool wasHex = viewer.view.hexDisplay == 1;
  viewer.view.hexDisplay = 0;
  if (viewer.document.fileLoaded == 0) return;
  SwitchToText(window, viewer, wasHex);
}

void HexDisplayCommand(HWND window, Viewer& viewer) {
  viewer.view.hexDisplay = 1;
  if (viewer.document.fileLoaded == 0) return;
  SwitchToHex(window, viewer);
}

// A text document shown as text: the only one whose character set can change.
bool ShowsTextDocument(Viewer& viewer) {
  const DisplayOptions& options = viewer.options;
  return viewer.document.fileLoaded == 1 && viewer.document.lineBreakText == 1 &&
         options.hexFileType == 0 && options.forcedText == 0 && viewer.view.hexDisplay == 0;
}

// Options, Highlight Matches: every match of the last search on the page is marked, or only
// the one found.
void HighlightMatchesCommand(HWND window, Viewer& viewer) {
  viewer.view.highlightMatches = !viewer.view.highlightMatches;
  InvalidateRect(window, nullptr, TRUE);
}

// Options, Line Numbers: the column of line numbers in text display.
void LineNumbersCommand(HWND window, Viewer& viewer) {
  viewer.view.lineNumbers = !viewer.view.lineNumbers;
  InvalidateRect(window, nullptr, TRUE);
}

// Shows the current document in set until the next load. Lines end where they did unless the
// change is to or from UTF-16: the document is then read again, from its first line.
void ShowInCharacterSet(HWND window, Viewer& viewer, CharacterSet set) {
  if (!ShowsTextDocument(viewer) || !CharacterSetAvailable(set)) return;
  CharacterSet& shown = viewer.document.characterSet;
  if (shown == set) return;
  if (IsUtf16(shown) || IsUtf16(set)) {
    ReadAgainInCharacterSet(window, viewer, set);
    return;
  }
  shown = set;
  // A filter's text is looked for as the document's bytes: in another set it is filtered anew.
  if (FilterShown(viewer)) ApplyFilterAgain(window, viewer, HoldFilter(window, viewer), false);
  viewer.view.maxLineWidth = LongestLineWidth(viewer.document, viewer.view.hexDisplay == 1);
  UpdateScrollRanges(window, viewer.document, viewer.view);
  viewer.view.targetTopLine = viewer.view.topLine;
  RepaintNow(window);
}

template <int N>
void CharacterSetCommand(HWND window, Viewer& viewer) {
  ShowInCharacterSet(window, viewer, static_cast<CharacterSet>(N));
}

void DisplayModeCommand(HWND window, Viewer& viewer) {
  const bool wasHex = viewer.view.hexDisplay == 1;
  OptionsDialogData data{&viewer.options, &viewer.view.hexDisplay, viewer.paths.helpPath};
  DialogBoxParam(viewer.shell.instance, "QVOPTION", window, QVOPTIONDLG, &data);
  DisplayOptions& options = viewer.options;
  if (options.autoDetect == 1) {
    options.hexFileType = 0;
    options.textFileType = 0;
  }
  // The file-type choice takes effect at the next load only.
  if (viewer.document.fileLoaded != 1 || options.optionsChanged != 1) return;
  if (viewer.view.hexDisplay == 0 && options.textDisplayLocked == 0) {
    SwitchToText(window, viewer, wasHex);
  } else if (viewer.view.hexDisplay == 1) {
    SwitchToHex(window, viewer);
  } else {
    // Text display of a binary document: the text view shows its rows as characters.
    InvalidateRect(window, nullptr, TRUE);
  }
}

// The zoom: the display font step sizes from its normal one, kept in the profile at once.
constexpr int kFontStepsDown = -4, kFontStepsUp = 8;

void Zoom(HWND window, Viewer& viewer, int step) {
  step = std::clamp(step, kFontStepsDown, kFontStepsUp);
  if (step == viewer.shell.fontStep) return;
  viewer.shell.fontStep = step;
  char text[16];
  std::snprintf(text, sizeof text, "%d", step);
  WritePrivateProfileString(kProfileSection, kKeyFontStep, text, viewer.paths.profilePath);
  // A front end of fixed cells keeps its font: only the step is kept.
  if (SetDisplayFontStep(step)) RemeasureFont(window, viewer.document, viewer.view);
}
void ZoomInCommand(HWND window, Viewer& viewer) {
  Zoom(window, viewer, viewer.shell.fontStep + 1);
}
void ZoomOutCommand(HWND window, Viewer& viewer) {
  Zoom(window, viewer, viewer.shell.fontStep - 1);
}
void ZoomNormalCommand(HWND window, Viewer& viewer) {
  Zoom(window, viewer, 0);
}

// Find Next the other way; the search keeps its own direction.
void FindPreviousCommand(HWND window, Viewer& viewer) {
  SearchState& search = viewer.search;
  const uint16_t forward = search.searchForward;
  search.searchForward = forward != 0 ? 0 : 1;
  FindNextCommand(window, viewer.document, viewer.view, search, viewer.shell.titleText);
  search.searchForward = forward;
}

void HelpIndexCommand(HWND window, Viewer& viewer) {
  WinHelp(window, viewer.paths.helpPath, HELP_INDEX, 0);
}

void Print(HWND window, Viewer& viewer, int command) {
  PrintCommand(window, viewer.document, viewer.view, viewer.shell, command);
}
void PrintToEndCmd(HWND window, Viewer& viewer) {
  Print(window, viewer, IDM_PRINTTOEND);
}
void PrintPageCmd(HWND window, Viewer& viewer) {
  Print(window, viewer, IDM_PRINTPAGE);
}
void PrintBlockCmd(HWND window, Viewer& viewer) {
  Print(window, viewer, IDM_PRINTBLOCK);
}
void PrintFileCmd(HWND window, Viewer& viewer) {
  Print(window, viewer, IDM_PRINTFILE);
}
void FindCmd(HWND window, Viewer& viewer) {
  FindCommand(window, viewer.document, viewer.view, viewer.search, viewer.shell);
}
void FindNextCmd(HWND window, Viewer& viewer) {
  FindNextCommand(window, viewer.document, viewer.view, viewer.search, viewer.shell.titleText);
}
void SetupPrinterCmd(HWND window, Viewer& viewer) {
  SetupPrinterCommand(window, viewer.shell.printDialogRecord);
}

void OnCommand(HWND window, Viewer& viewer, UINT command) {
  for (int i = 0; i < kCommandTableSize; ++i) {
    if (kCommandTable[i].command == command) {
      const uint32_t searches = viewer.search.searchesRun, prints = viewer.shell.printsRun;
      kCommandTable[i].handler(window, viewer);
      // A dialog cancelled ran nothing.
      if (IsLongWork(command) &&
          (viewer.search.searchesRun != searches || viewer.shell.printsRun != prints)) {
        NoteWorkEnded(viewer.shell);
      }
      return;
    }
  }
  // The recent files' items come and go with the list.
  if (command >= IDM_RECENTFIRST && command < IDM_RECENTFIRST + kRecentFiles) {
    OpenRecentFile(window, viewer, command - IDM_RECENTFIRST);
  }
}

void OnChar(HWND window, Viewer& viewer, WPARAM character) {
  if (character == VK_ESCAPE) OnEscape(window, viewer);
  // Shift+Space pages back, as Space pages on.
  if (character == ' ' && GetKeyState(VK_SHIFT) < 0) {
    SendMessage(window, WM_VSCROLL, SB_PAGEUP, 0);
    return;
  }
  for (const KeyRow& row : kPagerTable) {
    if (row.key == character) {
      SendMessage(window, row.message, row.wParam, 0);
      return;
    }
  }
  if (PagerSearchKey(window, viewer, character)) return;
  for (const CharRow& row : kCharTable) {
    if (row.character != character) continue;
    if (row.action != nullptr) {
      row.action(window, viewer);
    } else {
      SendMessage(window, WM_COMMAND, row.command, 0);
    }
  }
}

void OnKeyDown(HWND window, Viewer& viewer, WPARAM key) {
  // Ctrl+Home and Ctrl+End go sideways, as 0 and $ do.
  if ((key == VK_HOME || key == VK_END) && GetKeyState(VK_CONTROL) < 0) {
    ScrollToLineEdge(window, viewer.document, viewer.view, key == VK_END);
    return;
  }
  const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
  for (const AcceleratorRow& row : kAcceleratorTable) {
    if (row.key == key && row.shift == shift && row.control == control) {
      SendMessage(window, row.message, row.wParam, 0);
      return;
    }
  }
  for (const KeyRow& row : kKeyTable) {
    if (row.key == key) {
      SendMessage(window, row.message, row.wParam, 0);
      return;
    }
  }
}

void SetEnabled(HMENU menu, UINT id, bool enabled) {
  EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void SetChecked(HMENU menu, UINT id, bool checked) {
  CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void OnInitMenuPopup(HWND window, Viewer& viewer, int index, bool systemMenu) {
  const bool enabled = viewer.document.fileLoaded == 1 && viewer.options.forcedText == 0;
  if (systemMenu) return;
  HMENU menu = GetSubMenu(GetMenu(window), index);
  if (menu == nullptr) return;
  const bool block = enabled && viewer.view.mark.markValid != 0;
  const bool loaded = viewer.document.fileLoaded == 1;
  switch (index) {
    case IDP_FILE:
      SetEnabled(menu, IDM_RELOAD, loaded);
      break;
    case IDP_OPTIONS:
      SetEnabled(menu, IDM_FOLLOWEND, loaded);
      SetChecked(menu, IDM_FOLLOWEND, FollowEndOn(viewer));
      SetChecked(menu, IDM_HEXDISPLAY, viewer.view.hexDisplay == 1);
      SetEnabled(menu, IDM_TEXTDISPLAY, viewer.options.textDisplayLocked != 1);
      SetChecked(menu, IDM_TEXTDISPLAY,
                 viewer.view.hexDisplay == 0 && viewer.options.hexFileType == 0);
      for (const CharacterSet set : kCharacterSets) {
        const auto id = static_cast<UINT>(IDM_CHARSETFIRST + static_cast<int>(set));
        SetEnabled(menu, id, ShowsTextDocument(viewer) && CharacterSetAvailable(set));
        SetChecked(menu, id, viewer.document.characterSet == set);
      }
      SetEnabled(menu, IDM_SHOWCOMPRESSED,
                 loaded && viewer.document.compression != Compression::none);
      SetChecked(menu, IDM_SHOWCOMPRESSED, viewer.document.showCompressed == 1);
      SetChecked(menu, IDM_WRAPLINES, WrapLinesOn(viewer));
      SetChecked(menu, IDM_HIGHLIGHTMATCHES, viewer.view.highlightMatches);
      SetChecked(menu, IDM_LINENUMBERS, viewer.view.lineNumbers);
      break;
    case IDP_MARK:
      SetEnabled(menu, IDM_BEGINMARK, enabled);
      SetEnabled(menu, IDM_MARKEND, enabled);
      SetEnabled(menu, IDM_UNMARK, block);
      break;
    case IDP_PRINT:
      SetEnabled(menu, IDM_PRINTFILE, enabled);
      SetEnabled(menu, IDM_PRINTTOEND, enabled);
      SetEnabled(menu, IDM_PRINTPAGE, enabled);
      SetEnabled(menu, IDM_PRINTBLOCK, block);
      break;
    case IDP_CLIPBOARD:
      SetEnabled(menu, IDM_COPYBLOCK, block);
      SetEnabled(menu, IDM_COPYPAGE, enabled);
      break;
    case IDP_SEARCH:
      SetEnabled(menu, IDM_FIND, enabled);
      SetEnabled(menu, IDM_FINDNEXT, viewer.search.searchText[0] != '\0');
      SetEnabled(menu, IDM_FINDPREVIOUS, viewer.search.searchText[0] != '\0');
      SetEnabled(menu, IDM_GOTO, enabled);
      SetEnabled(menu, IDM_FILTER, FilterAvailable(viewer));
      SetEnabled(menu, IDM_SHOWALLLINES, FilterShown(viewer));
      break;
    default:
      break;
  }
}

void OnDestroy(HWND window, Viewer& viewer) {
  // A filter's workers read the document's file: they end before it is closed.
  DropFilter(window, viewer);
  FreeFileBuffers(viewer.document);
  PRINTDLG& print = viewer.shell.printDialogRecord;
  if (print.hDC != nullptr) {
    DeleteDC(print.hDC);
    print.hDC = nullptr;
  }
  // Setup Printer leaves the chosen printer's names in the record.
  if (print.hDevNames != nullptr) GlobalFree(print.hDevNames);
  if (print.hDevMode != nullptr) GlobalFree(print.hDevMode);
  print.hDevNames = nullptr;
  print.hDevMode = nullptr;
  PostQuitMessage(0);
}

void OnPaint(HWND window, Viewer& viewer) {
  if (viewer.view.hexDisplay == 0) {
    PaintTextView(window, viewer.document, viewer.view, viewer.options, viewer.view.scrollToLine);
    viewer.view.scrollToLine = kNoLine;
  } else {
    PaintHexView(window, viewer.document, viewer.view);
  }
}

}  // namespace

const CommandRow kCommandTable[] = {
    {IDM_OPEN, OpenCommand},
    {IDM_EXIT, ExitCommand},
    {IDM_ABOUT, AboutCommand},
    {IDM_SETUPCOLORS, SetupColorsCommand},
    {IDM_FIND, FindCmd},
    {IDM_FINDNEXT, FindNextCmd},
    {IDM_PRINTTOEND, PrintToEndCmd},
    {IDM_PRINTPAGE, PrintPageCmd},
    {IDM_PRINTBLOCK, PrintBlockCmd},
    {IDM_PRINTFILE, PrintFileCmd},
    {IDM_HEXDISPLAY, HexDisplayCommand},
    {IDM_TEXTDISPLAY, TextDisplayCommand},
    {IDM_COPYBLOCK, CopyBlockCommand},
    {IDM_BEGINMARK, BeginMarkCommand},
    {IDM_MARKEND, MarkEndCommand},
    {IDM_UNMARK, UnMarkCommand},
    {IDM_COPYPAGE, CopyPageCommand},
    {IDM_DISPLAYMODE, DisplayModeCommand},
    {IDM_SETUPPRINTER, SetupPrinterCmd},
    {IDM_HELPINDEX, HelpIndexCommand},
    {IDM_GOTO, GoToCommand},
    {IDM_RELOAD, ReloadCommand},
    {IDM_FOLLOWEND, FollowEndCommand},
    {IDM_CHARSETFIRST + 0, CharacterSetCommand<0>},
    {IDM_CHARSETFIRST + 1, CharacterSetCommand<1>},
    {IDM_CHARSETFIRST + 2, CharacterSetCommand<2>},
    {IDM_CHARSETFIRST + 3, CharacterSetCommand<3>},
    {IDM_CHARSETFIRST + 4, CharacterSetCommand<4>},
    {IDM_CHARSETFIRST + 5, CharacterSetCommand<5>},
    {IDM_CHARSETFIRST + 6, CharacterSetCommand<6>},
    {IDM_CHARSETFIRST + 7, CharacterSetCommand<7>},
    {IDM_CHARSETFIRST + 8, CharacterSetCommand<8>},
    {IDM_CHARSETFIRST + 9, CharacterSetCommand<9>},
    {IDM_CHARSETFIRST + 10, CharacterSetCommand<10>},
    {IDM_FINDPREVIOUS, FindPreviousCommand},
    {IDM_ZOOMIN, ZoomInCommand},
    {IDM_ZOOMOUT, ZoomOutCommand},
    {IDM_ZOOMNORMAL, ZoomNormalCommand},
    {IDM_SHOWCOMPRESSED, ShowCompressedCommand},
    {IDM_WRAPLINES, WrapLinesCommand},
    {IDM_HIGHLIGHTMATCHES, HighlightMatchesCommand},
    {IDM_LINENUMBERS, LineNumbersCommand},
    {IDM_FILTER, FilterCommand},
    {IDM_SHOWALLLINES, ShowAllLinesCommand},
};
const int kCommandTableSize = sizeof kCommandTable / sizeof kCommandTable[0];

Viewer* ViewerOf(HWND window) {
  return static_cast<Viewer*>(GetWindowData(window));
}

LRESULT QUILVMAINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const uint32_t bits = static_cast<uint32_t>(lParam);
  Viewer* record = ViewerOf(window);
  if (record == nullptr) return DefWindowProc(window, message, wParam, lParam);
  Viewer& viewer = *record;
  switch (message) {
    case WM_CREATE:
      // The command-line file is titled as Open would title it.
      if (LoadFile(viewer, viewer.document.fileName) != 0) {
        SetFileTitle(viewer, viewer.document.fileName);
        ComposeOpenedTitle(viewer);
        SetTitle(window, viewer);
      }
      CountInBackground(window, viewer.document);
      StartGettingAround(window, viewer);
      return 0;
    case WM_DESTROY:
      OnDestroy(window, viewer);
      return 0;
    case WM_SIZE:
      ResizeView(window, viewer.document, viewer.view, LOWORD(bits), HIWORD(bits));
      if (LOWORD(bits) == 0 && HIWORD(bits) == 0) return 0;
      return DefWindowProc(window, message, wParam, lParam);
    case WM_ACTIVATE:
      // Once active again, the right button removes the mark again.
      viewer.view.mark.rightClickUnmarks = wParam != 0 ? 1 : 0;
      return 0;
    case WM_PAINT:
      OnPaint(window, viewer);
      NoticeReadError(window, viewer);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(window, viewer, wParam);
      return 0;
    case WM_CHAR:
      OnChar(window, viewer, wParam);
      return 0;
    case WM_TIMER:
      ResolveFarTop(window, viewer.document, viewer.view);
      if (wParam == IDT_DRAGSCROLL) {
        DragScrollTick(window, viewer);
      } else {
        OnFollowTimer(window, viewer, wParam);
      }
      return 0;
    case WM_MOUSEWHEEL:
      // Ctrl with the wheel: away from the user larger, toward smaller.
      if ((wParam & MK_CONTROL) != 0 && lParam != 0) {
        SendMessage(window, WM_COMMAND, lParam < 0 ? IDM_ZOOMIN : IDM_ZOOMOUT, 0);
      }
      return 0;
    case QVM_EXTENDBLOCK:
      ExtendBlock(window, viewer, wParam);
      return 0;
    case WM_DROPFILES:
      OpenDroppedFiles(window, viewer, wParam);
      return 0;
    case WM_COMMAND:
      // Commands go by line numbers: a page shown by its offset waits for its number first,
      // except those that leave the document or do not look at it, and Go To in hex display,
      // which goes by offsets.
      if (wParam != IDM_OPEN && wParam != IDM_EXIT && wParam != IDM_ABOUT &&
          wParam != IDM_HELPINDEX &&
          !(wParam == IDM_GOTO && HexGoesByOffset(viewer.document, viewer.view)) &&
          (wParam < IDM_RECENTFIRST || wParam >= IDM_RECENTFIRST + kRecentFiles)) {
        ResolveFarTop(window, viewer.document, viewer.view);
      }
      OnCommand(window, viewer, wParam);
      return 0;
    case WM_HSCROLL:
      ScrollHorizontal(window, viewer.document, viewer.view, wParam, LOWORD(bits));
      return 0;
    case WM_VSCROLL: {
      // The end of a text document still being counted is shown at once, by its offset.
      // So is the place of a thumb drag: the bar stands for the file's bytes until the count
      // ends. In hex display the rows go by offset, without the lines' numbers.
      const int whole = GetScrollTrackPos(window, SB_VERT);
      const int at = (whole & 0xFFFF) == LOWORD(bits) ? whole : LOWORD(bits);
      if ((wParam == SB_THUMBTRACK || wParam == SB_THUMBPOSITION) &&
          EndGoesByOffset(viewer.document, viewer.view) && viewer.view.maxVScrollPos > 0 &&
          viewer.view.mark.marking == 0 &&
          ShowThumbByOffset(window, viewer.document, viewer.view, at)) {
        return 0;
      }
      if (HexScrollByOffset(window, viewer.document, viewer.view, wParam, at)) return 0;
      if (wParam == SB_BOTTOM && EndGoesByOffset(viewer.document, viewer.view) &&
          (viewer.view.farTop >= 0 || ShowEndByOffset(window, viewer.document, viewer.view))) {
        return 0;
      }
      if (viewer.view.farTop >= 0) {
        if (wParam == SB_TOP) {
          // The start's number is known.
          viewer.view.farTop = -1;
          viewer.view.topLine = viewer.view.targetTopLine = viewer.view.paintedTopLine =
              LineNumber(0);
          InvalidateRect(window, nullptr, TRUE);
          UpdateWindow(window);
          return 0;
        }
        if (ScrollByOffset(window, viewer.document, viewer.view, wParam)) return 0;
        if (wParam == SB_THUMBTRACK || wParam == SB_THUMBPOSITION) {
          // Into the bar: a counted line, whose number is known.
          viewer.view.farTop = -1;
          viewer.view.topLine = viewer.view.paintedTopLine = viewer.view.targetTopLine =
              std::max(LineNumber(0), viewer.document.lineCount - 1);
          InvalidateRect(window, nullptr, TRUE);
        }
        ResolveFarTop(window, viewer.document, viewer.view);
      }
      if (ScrollPastCount(window, viewer.document, viewer.view, wParam)) return 0;
      // Otherwise the end of a document still being counted is where the count ends.
      if (wParam == SB_BOTTOM) CountToEnd(window, viewer.document);
      ScrollVertical(window, viewer.document, viewer.view, wParam, LOWORD(bits));
      // A block grown with Down never reaches past the document.
      const LineNumber shown = ViewLineCount(viewer.document, viewer.view);
      if (viewer.view.mark.marking == 1 && viewer.view.mark.markLast > shown) {
        viewer.view.mark.markLast = shown;
      }
      return 0;
    }
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(window, viewer, LOWORD(bits), HIWORD(bits) != 0);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      // Marking goes by line numbers: a page shown by its offset waits for its number first.
      if (message != WM_MOUSEMOVE) ResolveFarTop(window, viewer.document, viewer.view);
      MarkMouse(window, viewer, message, wParam, lParam);
      return 0;
    case QVM_APPLYDOUBLECLICKS:
      ApplyDoubleClickBlock(window, viewer);
      return 0;
    case QVM_WAITCURSOR:
      SetCursor(viewer.shell.waitCursor);
      return 0;
    case QVM_ARROWCURSOR:
      SetCursor(viewer.shell.arrowCursor);
      return 0;
    case QVM_COUNTSTEP:
      CountStepMessage(window, viewer.document, wParam);
      return 0;
    case QVM_COUNTPROGRESS:
      OnCountProgress(window, viewer);
      NoticeReadError(window, viewer);
      return 0;
    case QVM_FILTERPROGRESS:
      OnFilterProgress(window, viewer);
      return 0;
    case QVM_READERROR:
      OnCountProgress(window, viewer);  // the title says so too
      ShowReadError(window, viewer);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

BOOL ABOUT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}
