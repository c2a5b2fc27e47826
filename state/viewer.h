// The viewer's state below the document: a View of it, the display options, the Find dialog's
// choices, the window's placement, the program's paths and the shell's handles. The main window
// owns one of each (shell/viewer.h) and hands each procedure what it works on. Fields keep their
// documented widths, except line numbers, line counts and ranges, which hold any line of any file
// (LineNumber), and paths and titles, which hold any length the system allows.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/api.h"
#include "state/linetypes.h"

inline constexpr int kPathSize = 4096;    // any path the system allows, with its NUL
inline constexpr int kTitleSize = 4400;   // any composed title
inline constexpr LineNumber kNoLine{-1};  // "none" in the line fields that allow it

class Pattern;        // search/engine: what the last search looked for
class FilteredLines;  // search/engine: the lines a filter found

// The character set a text document is shown in: the OEM set (one byte a cell), UTF-8, UTF-16
// or one of the 8-bit and double-byte sets (fileaccess/charsets.h).
enum class CharacterSet : uint16_t {
  oem,
  utf8,
  utf16le,
  utf16be,
  latin1,
  cp1252,
  iso8859_15,
  cp1251,
  koi8r,
  shiftJis,
  gbk,
};

struct DisplayOptions {
  uint16_t autoDetect = 1;
  uint16_t hexFileType = 0;
  uint16_t textFileType = 1;
  uint16_t textDisplayLocked = 0;
  uint16_t asciiFilter = 1;
  uint16_t warningsOn = 1;
  uint16_t forcedText = 0;
  uint16_t optionsChanged = 0;
  char textExtensions[80] = "DOC,TXT,ASM,C,BAS,DLG,DEF,H";
  char hexExtensions[80] = "EXE,OBJ,COM,ZIP,OVL,RES";
};

struct ColorSettings {
  COLORREF backgroundColor = 0x00FFFFFF;
  COLORREF textColor = 0x00000000;
  COLORREF highlightBackground = 0x00000000;
  COLORREF highlightText = 0x00FFFFFF;
};

struct MarkState {
  LineNumber markFirst = kNoLine;
  LineNumber markLast = kNoLine;
  uint16_t markValid = 0;
  uint16_t marking = 0;
  uint16_t dragging = 0;
  uint16_t rightClickUnmarks = 1;
  LineNumber rangeFirst = kNoLine;
  LineNumber rangeLast = kNoLine;
  LineNumber copyFirst = kNoLine;
  LineNumber copyLast = kNoLine;
  // A drag with the left button: the context its frame is drawn with, the client area and the
  // frame, and the y where it began.
  HDC dragDC = nullptr;
  RECT dragClient{};
  RECT dragRect{};
  int anchorY = 0;
  // The line the drag began on, and the pointer's last y while the drag scrolls past an edge.
  LineNumber dragAnchor = kNoLine;
  int dragY = 0;
  bool dragScrolling = false;
};

// Widths of lines that go on past the window, by the file offset of their first byte: the text
// view measures a line once, not at every paint that shows it. A width not ended is a lower
// bound.
struct MeasuredLine {
  int64_t start = -1;
  int64_t width = 0;
  bool ended = false;
  bool filter = false;
  CharacterSet set = CharacterSet::oem;  // outside OEM: cells of characters, not of bytes
};

// Wrapped rows. A row starts at the line's cell `first`; walking the line from the character
// boundary at file offset `offset`, the line's cell `cell` (at most `first`: less inside a
// tab whose cells run on from the row before), reaches it.
struct WrapRow {
  int64_t row = 0;
  int64_t first = 0;
  int64_t offset = 0;
  int64_t cell = 0;
};

// Checkpoints of one long line, kept so that a row deep inside it is found without walking
// the line from its start again; rows = the line's rows once it has been walked to its end.
struct WrappedLine {
  int64_t start = -1;  // file offset of the line's first byte
  int64_t cells = 0;   // cells a row holds
  bool filter = false;
  CharacterSet set = CharacterSet::oem;
  std::vector<WrapRow> points;  // in the line's order
  WrapRow recent;               // where the last walk stopped: the next move starts near it
  int64_t rows = -1;
  uint64_t rowsAtSize = 0;  // the document's size when rows was found (a last line may grow)
};

struct WrapState {
  bool filter = false;  // the ASCII filter of the last paint: rows are cut by its cells
  // The rows of the last paint: cells a row held, the character set, and the file offset of
  // the top row's first byte, so that a new width keeps that byte on top.
  int64_t paintedCells = 0;
  CharacterSet paintedSet = CharacterSet::oem;
  bool paintedFilter = false;
  int64_t topOffset = -1;
  WrappedLine lines[4];
  int next = 0;                  // the slot the next new line takes
  bool columnBarHidden = false;  // the view hid its window's horizontal bar
  // The line each screen row of the last paint showed, so that the mouse marks it.
  std::vector<LineNumber> screenLines;
};

// One view of a document: where it stands, the marked block and the found line it shows, text
// or hex display, and the font and colours it draws in. A second view of the same document is
// one more of these.
struct View {
  // A filtered view (Search, Filter): the document's lines it shows, in order; null when it
  // shows them all. Every line number of the view (topLine, the mark, foundLine) counts the
  // lines it shows, not the document's.
  const FilteredLines* shownLines = nullptr;
  LineNumber topLine;
  // The file offset of the top line's first byte while the count has not reached it (End
  // before the count): its number, and those of the lines below it, are not known yet. -1
  // otherwise.
  int64_t farTop = -1;
  LineNumber bottomLine;
  uint16_t pageLines = 0;
  LineNumber targetTopLine;
  LineNumber paintedTopLine;
  uint8_t* topAddress = nullptr;  // a place in the FileWindow buffer
  // The thumb: the top line while the line count fits the scroll range, else in proportion.
  int32_t vScrollPos = 0;
  int32_t maxVScrollPos = 0;
  int64_t firstColumn = 0;  // a line may be as long as its file
  int64_t maxFirstColumn = 0;
  int64_t maxLineWidth = 80;
  LineNumber lineLimit;
  int16_t lineHeight = 0;
  int16_t fontHeight = 0;
  int16_t charWidth = 0;
  int16_t maxScrollLines = 0;
  int16_t clientWidth = 0;
  int16_t clientHeight = 0;
  uint16_t firstPaintDone = 0;
  uint16_t lineScrollPending = 0;
  uint16_t lineScrollUp = 0;
  // Hex display of a text document: while hexSkipLine is on top, the page starts at the row
  // of file offset hexTopOffset inside it (Go To an offset far into a line), not at its start.
  LineNumber hexSkipLine = kNoLine;
  int64_t hexTopOffset = 0;
  uint16_t hexDisplay = 0;  // 1: the document is shown as hex rows
  MarkState mark;
  LineNumber foundLine = kNoLine;
  // The match itself: its file offset (-1: none), its byte from the first of foundLine (the line
  // it starts in) and its length in bytes.
  int64_t foundOffset = -1;
  int64_t foundColumn = -1;
  uint32_t foundLength = 0;
  // The last search's pattern, whose matches on the page are marked when highlightMatches.
  std::shared_ptr<const Pattern> lastPattern;
  bool highlightMatches = true;
  // Options, Line Numbers: each text line's number (from 1) in a column on the left, this many
  // cells wide as the paint last drew it (0: none).
  bool lineNumbers = false;
  int16_t numberColumns = 0;
  uint16_t highlightFound = 0;
  LineNumber scrollToLine = kNoLine;
  // 1 when foundLine is where Go To went rather than a hit: the next search starts on it.
  uint16_t searchFromFound = 0;
  ColorSettings colors;
  HFONT displayFont = nullptr;
  // The last size message came while no font had been measured, so its height is unrounded.
  bool clientHeightPending = false;
  // The found line was drawn inverse and its pixels may still be on screen.
  bool foundLineOnScreen = false;
  // A paint could not draw its rows: the next paint draws the whole client area.
  bool paintFailed = false;
  MeasuredLine measured[64];
  // Options, Wrap Lines: a text line longer than the window goes on in the rows below it,
  // and the page starts at row topRow of topLine.
  uint16_t wrapLines = 0;
  int64_t topRow = 0;
  int64_t targetTopRow = 0;
  int64_t paintedTopRow = 0;
  WrapState wrap;
  // The widths the last paint measured of the lines it drew lately, for going to the end of
  // the page's longest line.
  std::vector<std::pair<LineNumber, int64_t>> paintedWidths;
};

// What the Find dialog asks for, kept for Find Next.
struct SearchState {
  char searchText[1025] = {};  // up to 1024 bytes
  uint16_t ignoreCase = 1;
  uint16_t searchForward = 1;
  uint32_t searchesRun = 0;  // searches begun: the shell tells from it that one ran
  // What searchText is: 0 a text, 1 a regular expression, 2 hex bytes (search/engine's
  // PatternKind); the kind the dialog offers first in text display and in hex display.
  uint16_t searchKind = 0;
  uint16_t textDisplayKind = 0;
  uint16_t hexDisplayKind = 2;
};

// What the Filter dialog asks for, kept for the next Filter.
struct FilterSettings {
  char filterText[1025] = {};  // up to 1024 bytes, as typed
  uint16_t filterKind = 0;     // as SearchState's searchKind
  uint16_t ignoreCase = 1;
  uint16_t invert = 0;  // 1: the lines that do not match
};

struct WindowPlacement {
  int16_t x = 10;
  int16_t y = 10;
  int16_t width = 0;
  int16_t height = 0;
};

struct ProgramPaths {
  char modulePath[kPathSize] = {};
  char helpPath[kPathSize] = {};
  char profilePath[kPathSize] = {};
};

struct ShellState {
  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;
  HCURSOR waitCursor = nullptr;
  HCURSOR arrowCursor = nullptr;
  OPENFILENAME openDialogRecord;
  char openPath[kPathSize] = {};  // the Open dialog's path buffer, never cleared
  PRINTDLG printDialogRecord;     // its hDC is the kept printer context
  char windowTitle[128] = " Quilvane ";
  char titleText[kTitleSize] = {};
  // When the last count, search or print ended (GetTickCount): an Esc soon after it was meant
  // for the work. countRunning: a count was seen in progress and not yet seen ending.
  bool workEnded = false;
  uint32_t workEndedAt = 0;
  bool countRunning = false;
  uint32_t printsRun = 0;  // print jobs begun
  int fontStep = 0;        // the zoom: the display font's steps from its normal size
};
