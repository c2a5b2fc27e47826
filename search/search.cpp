// Text search: the Find dialog (FINDDLG), Find and Find Next, and the search of the raw file
// bytes: the window first, then block by block past it.
#include "search/search.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "display/counting.h"
#include "fileaccess/charsets.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "fileaccess/scan.h"
#include "fileaccess/utf8.h"
#include "resources/qvdlg.h"
#include "search/countfind.h"
#include "search/needle.h"

namespace {

constexpr size_t kSearchTextLimit = 24;

// The blocks past the window are read here, behind the bytes carried over from the stretch
// searched before (an occurrence across the boundary), so the window moves once, to the block
// of the hit, instead of sliding through every block on the way. Forward reads kReadBlocks
// blocks at a time behind at most a block carried over: each read and each scan has a cost of
// its own.
constexpr uint32_t kReadBlocks = 4;
uint8_t streamBuffer[kBlockSize + kReadBlocks * kBlockSize];

// Where the search for startLine begins in the window: the line's first byte, or dataEnd when
// the line has no LineTable entry (it lies past the last line start of the window). A line
// that began before the window is seen from the buffer's first byte.
uint8_t* StartPoint(Document& doc, LineNumber startLine) {
  FileWindow& w = doc.window;
  if (startLine < w.firstLine) return w.buffer;
  if (startLine - w.firstLine >= w.lineEntries) return w.dataEnd;
  // A row start may lie past the data (the last hex row's rounded-up start).
  return std::min(w.buffer + w.LineTable[startLine - w.firstLine], w.dataEnd);
}

// PositionWindow leaves a line that began in an earlier block as the window's firstLine, seen
// from the window's first byte. The search must start at the line's real first byte, so the
// window goes back until the block holding the LF before the line (block 0 for line 0) is its
// lower half. Rows always begin inside the window.
void BringLineStartIn(Document& doc, LineNumber startLine) {
  FileWindow& w = doc.window;
  if (w.rowScheme != RowScheme::lines || startLine != w.firstLine || w.upperBlock < 2) return;
  if (startLine >= doc.lineCount || w.blockCount == 0) return;
  const uint64_t holder = BlockOfLineStart(doc, startLine);
  // Straight there: the window the slides back would leave.
  if (w.upperBlock - 1 > holder) LoadWindowAt(doc, holder + 1);
}

uint64_t FileOffsetOf(Document& doc, const uint8_t* address) {
  return doc.window.bufferFileOffset + static_cast<uint64_t>(address - doc.window.buffer);
}

// Blocks k and on into dest: at most blocks * 16384 bytes, never past the document.
uint32_t ReadDocumentBlocks(Document& doc, uint64_t k, uint32_t blocks, uint8_t* dest) {
  return static_cast<uint32_t>(ReadDocumentBytes(
      doc, FileOffset(static_cast<int64_t>(k * kBlockSize)), dest, size_t{blocks} * kBlockSize));
}

uint32_t ReadDocumentBlock(Document& doc, uint64_t k, uint8_t* dest) {
  return ReadDocumentBlocks(doc, k, 1, dest);
}

// A search past the window looks for an Esc every kPollBlocks blocks, and from about half a
// second on shows how far it is in the title.
constexpr uint64_t kPollBlocks = 32;
constexpr auto kProgressAfter = std::chrono::milliseconds(500);

struct SearchRun {
  std::chrono::steady_clock::time_point start;
  uint64_t blocksSincePoll = 0;
  bool titleChanged = false;
  char caption[kTitleSize] = {};  // the caption the progress took the place of
  bool stopped = false;
  int stoppedAt = 0;  // percent of the way through the part to search
  std::vector<MSG> kept;
  HWND window = nullptr;                 // the main window, whose title shows the progress
  bool fold = false;                     // case ignored
  CharacterSet set = CharacterSet::oem;  // the document's: a hit must begin a character
};
SearchRun run;

// Answers false once the user has stopped the search. done and total measure the way in
// bytes, in the search's direction.
bool SearchGoesOn(uint64_t done, uint64_t total, uint32_t blocks) {
  const HWND window = run.window;
  if (window == nullptr) return true;
  run.blocksSincePoll += blocks;
  if (run.blocksSincePoll < kPollBlocks) return true;
  run.blocksSincePoll = 0;
  const int percent =
      total == 0 ? 100 : static_cast<int>(std::min<uint64_t>(done * 100 / total, 100));
  if (EscapePressed(window, &run.kept)) {
    run.stopped = true;
    run.stoppedAt = percent;
    return false;
  }
  if (std::chrono::steady_clock::now() - run.start >= kProgressAfter) {
    if (!run.titleChanged) GetWindowText(window, run.caption, sizeof run.caption);
    char title[kTitleSize + 32];
    std::snprintf(title, sizeof title, "%s searching %d%%", run.caption, percent);
    SetWindowText(window, title);
    run.titleChanged = true;
  }
  return true;
}

void BeginSearchRun() {
  run.start = std::chrono::steady_clock::now();
  run.blocksSincePoll = 0;
  run.titleChanged = false;
  run.stopped = false;
  run.kept.clear();
}

void EndSearchRun() {
  const HWND window = run.window;
  if (run.titleChanged && window != nullptr) SetWindowText(window, run.caption);
  for (const MSG& msg : run.kept) PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  run.kept.clear();
}

// Whether a hit at `at` in [bytes, ...) (bytes at file offset origin) begins a character of
// the document's set. A double-byte set is walked from the line's start where the bytes hold
// it (an LF is never the second byte of a character there), else from bytes.
bool StartsACharacter(const uint8_t* bytes, const uint8_t* at, uint64_t origin) {
  const CharacterSet set = run.set;
  if (IsSingleByteSet(set) || set == CharacterSet::utf8) return true;
  const uint64_t offset = origin + static_cast<uint64_t>(at - bytes);
  if (IsUtf16(set)) return StartsCharacter(set, bytes, at, offset);
  const void* lf = at > bytes ? memrchr(bytes, '\n', static_cast<size_t>(at - bytes)) : nullptr;
  const uint8_t* from = lf != nullptr ? static_cast<const uint8_t*>(lf) + 1 : bytes;
  return StartsCharacter(set, from, at, offset);
}

// The first (backward: the last) occurrence of the n text bytes in [bytes, bytes + count) that
// begins a character; bytes lie at file offset origin.
const uint8_t* Search(const uint8_t* bytes, uint32_t count, const char* text, uint32_t n,
                      bool backward, uint64_t origin) {
  const auto* needle = reinterpret_cast<const uint8_t*>(text);
  const uint8_t* from = bytes;
  uint32_t left = count;
  for (;;) {
    const uint8_t* hit = FindNeedle(from, left, needle, n, run.fold, backward);
    if (hit == nullptr || StartsACharacter(bytes, hit, origin)) return hit;
    if (backward) {
      // Before the hit: the occurrences that start earlier.
      left = static_cast<uint32_t>(hit - from) + (n > 0 ? n - 1 : 0);
    } else {
      left -= static_cast<uint32_t>(hit + 1 - from);
      from = hit + 1;
    }
  }
}

// The line of the hit at file offset hit, found in block upper - 1 or upper: the window goes
// there as the slides would have left it.
LineNumber LineOfHit(Document& doc, uint64_t upper, uint64_t hit) {
  LoadWindowAt(doc, upper);
  return LineAtAddress(doc, doc.window.buffer + (hit - doc.window.bufferFileOffset));
}

LineNumber FindForwardPastWindow(Document& doc, const char* text, uint32_t n,
                                 const uint8_t* start) {
  FileWindow& w = doc.window;
  const uint64_t first = w.upperBlock;
  // The bytes of the window that an occurrence reaching into the next block could start in.
  const uint64_t searched = static_cast<uint64_t>(w.dataEnd - start);
  uint32_t carry =
      static_cast<uint32_t>(std::min<uint64_t>({n > 0 ? n - 1 : 0, kBlockSize, searched}));
  std::memcpy(streamBuffer, w.dataEnd - carry, carry);
  uint64_t block = first;
  for (;;) {
    const uint64_t next = block + 1;
    if (next * kBlockSize >= w.documentSize) break;
    if (!SearchGoesOn(next * kBlockSize, w.documentSize, kReadBlocks)) break;
    const uint32_t got = ReadDocumentBlocks(doc, next, kReadBlocks, streamBuffer + carry);
    if (got == 0) break;
    // The last block the read reached (a short read, when the file changed, ends there).
    block = next + (got - 1) / kBlockSize;
    const uint32_t length = carry + got;
    const uint64_t origin = next * kBlockSize - carry;
    const uint8_t* hit = Search(streamBuffer, length, text, n, false, origin);
    if (hit != nullptr) {
      // The window goes to the block of the hit's last byte, where a search block by block
      // would have found it.
      const uint64_t at = origin + static_cast<uint64_t>(hit - streamBuffer);
      return LineOfHit(doc, (at + n - 1) / kBlockSize, at);
    }
    const uint32_t kept = std::min<uint32_t>({n > 0 ? n - 1 : 0, kBlockSize, length});
    std::memmove(streamBuffer, streamBuffer + length - kept, kept);
    carry = kept;
  }
  // A miss leaves the window where it was: the caller brings back the page it shows.
  return kNoLine;
}

LineNumber FindBackwardPastWindow(Document& doc, const char* text, uint32_t n,
                                  uint64_t backwardLimit) {
  FileWindow& w = doc.window;
  const uint64_t first = w.upperBlock;
  if (first < 2) return kNoLine;
  // The first bytes of the window's lower block: an occurrence starting in the block before
  // may end in them, but not at or past the start line.
  const uint64_t lowerStart = (first - 1) * kBlockSize;
  const uint64_t carryEnd = std::min<uint64_t>(
      {lowerStart + (n > 0 ? n - 1 : 0), backwardLimit, FileOffsetOf(doc, w.dataEnd)});
  uint32_t carry =
      carryEnd > lowerStart
          ? static_cast<uint32_t>(std::min<uint64_t>(carryEnd - lowerStart, kBlockSize))
          : 0;
  std::memcpy(streamBuffer + kBlockSize, w.buffer, carry);
  for (uint64_t block = first - 1; block-- > 0;) {
    if (!SearchGoesOn((first - 1 - block) * kBlockSize, (first - 1) * kBlockSize, 1)) break;
    const uint32_t got = ReadDocumentBlock(doc, block, streamBuffer);
    // A short block (the file changed) is searched alone, as the window would hold it.
    const uint32_t length = got < kBlockSize ? got : kBlockSize + carry;
    const uint8_t* hit = Search(streamBuffer, length, text, n, true, block * kBlockSize);
    if (hit != nullptr) {
      return LineOfHit(doc, block + 1,
                       block * kBlockSize + static_cast<uint64_t>(hit - streamBuffer));
    }
    carry = std::min<uint32_t>({n > 0 ? n - 1 : 0, kBlockSize, got});
    std::memmove(streamBuffer + kBlockSize, streamBuffer, carry);
  }
  return kNoLine;
}

}  // namespace

bool SearchBytes(const Document& doc, const char* text, std::string* bytes) {
  const CharacterSet set = doc.characterSet;
  // OEM text is typed as OEM bytes; a UTF-8 text is its bytes, an incomplete last sequence
  // included.
  if (set == CharacterSet::oem || set == CharacterSet::utf8) {
    *bytes = text;
    return true;
  }
  return EncodeText(set, text, bytes);
}

void UpperCaseBytes(uint8_t* address, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t b = address[i];
    address[i] = static_cast<uint8_t>(b - (static_cast<uint8_t>(b - 'a') < 26 ? 0x20 : 0));
  }
}

int32_t SearchRegion(const SearchState& search, const uint8_t* region, const char* text,
                     uint16_t length) {
  const uint32_t n = static_cast<uint32_t>(std::strlen(text));
  run.fold = search.ignoreCase == 1;
  run.set = CharacterSet::oem;  // a region alone: no character to begin
  const uint8_t* hit = Search(region, length, text, n, search.searchForward == 0, 0);
  return hit == nullptr ? -1 : static_cast<int32_t>(hit - region);
}

LineNumber FindLine(HWND window, Document& doc, const SearchState& search, const char* text,
                    LineNumber startLine) {
  return FindLine(window, doc, search, text, std::strlen(text), startLine);
}

LineNumber FindLine(HWND window, Document& doc, const SearchState& search, const char* text,
                    size_t length, LineNumber startLine) {
  FileWindow& w = doc.window;
  if (w.buffer == nullptr || doc.fileLoaded == 0) return kNoLine;
  const bool forward = search.searchForward != 0;
  const auto n = static_cast<uint32_t>(length);
  run.set = doc.characterSet;
  run.stopped = false;
  run.fold = search.ignoreCase == 1;
  run.window = window;

  PositionWindow(doc, startLine);
  BringLineStartIn(doc, startLine);
  uint8_t* start = StartPoint(doc, startLine);
  // Forward from the start line's first byte; backward, nothing at or after it may be
  // reported.
  const uint8_t* hit = forward ? Search(start, static_cast<uint32_t>(w.dataEnd - start), text, n,
                                        false, FileOffsetOf(doc, start))
                               : Search(w.buffer, static_cast<uint32_t>(start - w.buffer), text, n,
                                        true, w.bufferFileOffset);
  if (hit != nullptr) return LineAtAddress(doc, hit);
  BeginSearchRun();
  const LineNumber found = forward ? FindForwardPastWindow(doc, text, n, start)
                                   : FindBackwardPastWindow(doc, text, n, FileOffsetOf(doc, start));
  EndSearchRun();
  return found;
}

// The text is cut to the limit. In UTF-8 a character the cut falls into is dropped whole: its
// first bytes alone would find other characters that begin with them. A text that itself ends
// in the first bytes of a sequence is searched for as those bytes.
static void KeepSearchLimit(char* text, bool utf8) {
  if (std::strlen(text) <= kSearchTextLimit) return;
  size_t keep = kSearchTextLimit;
  if (utf8) {
    // At most three bytes back: a longer run of continuation bytes is no character.
    while (keep > kSearchTextLimit - 3 && (static_cast<uint8_t>(text[keep]) & 0xC0) == 0x80) --keep;
  }
  std::memset(text + keep, 0, std::strlen(text) - keep);
}

BOOL FINDDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  auto* data = static_cast<FindDialogData*>(GetWindowData(dialog));
  if (data == nullptr) return FALSE;
  SearchState& search = *data->search;
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      CheckDlgButton(dialog, IDC_FIND_IGNORECASE, search.ignoreCase);
      CheckRadioButton(dialog, IDC_FIND_FORWARD, IDC_FIND_BACKWARD,
                       search.searchForward == 1 ? IDC_FIND_FORWARD : IDC_FIND_BACKWARD);
      // What is typed is searched for in the bytes the document's character set gives it.
      SendDlgItemMessage(dialog, IDC_FIND_TEXT, EM_SETUTF8, data->utf8 ? 1 : 0, 0);
      if (search.searchText[0] != '\0') SetDlgItemText(dialog, IDC_FIND_TEXT, search.searchText);
      SetFocus(GetDlgItem(dialog, IDC_FIND_TEXT));
      return FALSE;  // keeps the focus on the edit field
    case WM_COMMAND:
      if (wParam == IDOK) {
        search.searchForward = IsDlgButtonChecked(dialog, IDC_FIND_FORWARD) ? 1 : 0;
        search.ignoreCase = IsDlgButtonChecked(dialog, IDC_FIND_IGNORECASE) ? 1 : 0;
        std::memset(search.searchText, 0, sizeof search.searchText);
        GetDlgItemText(dialog, IDC_FIND_TEXT, search.searchText, sizeof search.searchText);
        KeepSearchLimit(search.searchText, data->utf8);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        search.searchText[0] = '\0';
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void FindCommand(HWND window, Document& doc, View& view, SearchState& search,
                 const ShellState& shell) {
  // Outside OEM the field holds UTF-8, which Find converts to the document's bytes.
  FindDialogData data{&search, doc.characterSet != CharacterSet::oem};
  DialogBoxParam(shell.instance, "GETTEXT", window, FINDDLG, &data);
  if (search.ignoreCase == 1) {
    UpperCaseBytes(reinterpret_cast<uint8_t*>(search.searchText),
                   static_cast<uint32_t>(std::strlen(search.searchText)));
  }
  FindNextCommand(window, doc, view, search);
}

void FindNextCommand(HWND window, Document& doc, View& view, SearchState& search) {
  if (search.searchText[0] == '\0') {
    view.foundLine = kNoLine;
    return;
  }
  // A last hit below the page now shown starts over at the top line. Otherwise forward goes
  // on after the hit's line, and backward above it, so neither reports the same line again;
  // after Go To, forward starts on the line it went to, so what lies there is found.
  LineNumber start = view.topLine;
  if (view.foundLine != kNoLine &&
      !(view.foundLine > view.topLine && view.foundLine >= view.bottomLine)) {
    const bool after = search.searchForward == 1 && view.searchFromFound == 0;
    start = after ? view.foundLine + 1 : view.foundLine;
  }
  view.searchFromFound = 0;
  // The text typed is searched for as the document's bytes: the scanners keep their speed.
  std::string bytes;
  if (!SearchBytes(doc, search.searchText, &bytes)) {
    MessageBox(window, "The text has characters the document's character set does not have.",
               "Quilvane", MB_ICONEXCLAMATION);
    view.highlightFound = 0;
    return;
  }
  // A hit is told by its line: the lines must be counted as far as the search goes. Forward,
  // the count's own reads are searched as it goes on, so the file is read once; the hit is
  // then found again in its window. Esc stops the count: a forward search then ends where the
  // count stood.
  ++search.searchesRun;
  bool counted = true;
  bool searched = false;
  if (FindsWithTheCount(doc, search) && start < doc.lineCount) {
    const CountFindResult pass = CountAndFind(window, doc, search, bytes, start);
    counted = !pass.stopped;
    searched = pass.found == kNoLine;  // nothing in the rest (or up to the stop)
    if (pass.found != kNoLine) start = pass.found;
  } else {
    counted = CountToEnd(window, doc) == 1;
  }
  const LineNumber found =
      searched ? kNoLine : FindLine(window, doc, search, bytes.data(), bytes.size(), start);
  view.scrollToLine = found;
  view.foundOffset = -1;
  if (found != kNoLine) {
    view.foundLine = found;
    // Wrapped rows show the row that holds the text.
    if (view.wrapLines == 1)
      view.foundOffset = FoundTextOffset(doc, found, search, bytes.data(), bytes.size());
    view.highlightFound = 1;
    InvalidateRect(window, nullptr, TRUE);
    SendMessage(window, WM_PAINT, 0, 0);
    return;
  }
  if (run.stopped) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "Search stopped at %d%% of the way: the text was not found "
                  "before that point.",
                  run.stoppedAt);
    run.stopped = false;
    MessageBox(window, text, "Quilvane", MB_ICONEXCLAMATION);
  } else if (!counted && search.searchForward == 1 && doc.fileSize > 0) {
    char text[112];
    std::snprintf(
        text, sizeof text,
        "Search stopped at %d%% of the file with the count: the text was not found "
        "before that point.",
        static_cast<int>(doc.window.documentSize * 100 / static_cast<uint64_t>(doc.fileSize)));
    MessageBox(window, text, "Quilvane", MB_ICONEXCLAMATION);
  } else {
    MessageBox(window, "Text not Found", "Quilvane", MB_ICONEXCLAMATION);
  }
  view.highlightFound = 0;
  // The search may have slid the window anywhere: bring back the page the user sees.
  if (doc.window.buffer != nullptr && doc.fileLoaded != 0) {
    LoadFirstWindow(doc);
    PositionWindow(doc, view.topLine);
  }
}
