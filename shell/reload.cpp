// Reload and Follow End: reading the shown file again in place. Reload keeps the top line, the
// display and the mark where they still lie inside the file. Follow End looks at the file a
// few times a second: grown, it is read again and, when its last line was in view, the new
// last line comes into view; shrunk or replaced, it is read again from its start.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "display/counting.h"
#include "display/display.h"
#include "display/wraprows.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "resources/qvdlg.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "state/hexrows.h"
#include "state/linetypes.h"
#include "state/profilenames.h"

namespace {

constexpr UINT kFollowPeriod = 250;  // milliseconds between looks at the file
constexpr size_t kSample = 64;       // bytes compared at each end of what is shown

// Where the view goes once the file is read again. asLoaded: from the start, shown as the load
// chose (a compressed file's own bytes are binary, its decompressed ones maybe text).
enum class Then { keepTop, toNewEnd, fromStart, asLoaded };

// A line field that allows none, kept only while the line lies inside the document.
void KeepInside(LineNumber* line, LineNumber count) {
  if (*line != kNoLine && *line >= count) *line = kNoLine;
}

void RestoreMark(Viewer& viewer, const MarkState& before, LineNumber count) {
  MarkState& mark = viewer.view.mark;
  mark = before;
  if (mark.markFirst != kNoLine && mark.markFirst >= count) {
    mark.markFirst = mark.markLast = kNoLine;
    mark.markValid = 0;
    mark.marking = 0;
  } else if (mark.markLast != kNoLine && mark.markLast > count) {
    mark.markLast = count;
  }
  KeepInside(&mark.rangeFirst, count);
  KeepInside(&mark.rangeLast, count);
  KeepInside(&mark.copyFirst, count);
  KeepInside(&mark.copyLast, count);
}

void ForgetMarkAndFound(Viewer& viewer) {
  MarkState& mark = viewer.view.mark;
  mark.markFirst = mark.markLast = kNoLine;
  mark.markValid = 0;
  mark.marking = 0;
  viewer.view.foundLine = kNoLine;
  viewer.view.foundOffset = viewer.view.foundColumn = -1;
}

void ComposeTitle(HWND window, Viewer& viewer) {
  // Before any Open the caption is the program's own: it stays so.
  if (viewer.shell.titleText[0] == '\0') return;
  const char* name =
      viewer.document.fileTitle[0] != '\0' ? viewer.document.fileTitle : viewer.document.fileName;
  if (viewer.view.hexDisplay == 1) {
    ComposeBytesTitle(viewer, name, true);
  } else {
    ComposeLinesTitle(viewer, name);
  }
  SetWindowText(window, viewer.shell.titleText);
}

// Reads the file again; false (the document as it was, or none when it vanished in between)
// when it cannot be. prompt: a file that cannot be opened is said so, as at Open.
bool ReadAgain(HWND window, Viewer& viewer, bool prompt, Then then, bool asked = false) {
  Document& doc = viewer.document;
  OFSTRUCT info;
  const UINT style = OF_READ | OF_SHARE_DENY_WRITE | (prompt ? OF_PROMPT | OF_CANCEL : 0);
  const HFILE probe = OpenFile(doc.fileName, &info, style);
  if (probe == HFILE_ERROR) return false;
  _lclose(probe);

  // A filter is held while the view of every line reads the file, then found again.
  const FilterHold filterHold = HoldFilter(window, viewer);
  View& view = viewer.view;
  const LineNumber oldTop = view.topLine;
  const int64_t oldRow = view.paintedTopRow;
  const bool endInView = view.bottomLine >= doc.lineCount;
  const uint16_t hexDisplay = viewer.view.hexDisplay;
  const MarkState mark = viewer.view.mark;
  const LineNumber found = viewer.view.foundLine;

  // The document read again keeps the set it is shown in; a file replaced is judged anew.
  if (then != Then::fromStart && !asked) SetNextCharacterSet(doc, doc.characterSet);
  viewer.reloading = true;
  const uint16_t loaded = LoadFile(viewer, doc.fileName);
  viewer.reloading = false;
  if (loaded == 0) {
    // It could be opened a moment ago: whatever refused it now has said why.
    DropFilter(window, viewer);
    InvalidateRect(window, nullptr, TRUE);
    return false;
  }
  // The top line and the end are lines of the whole document (Esc stops the count there).
  CountToEnd(window, viewer.document);
  CountInBackground(window, viewer.document);
  // A text document keeps the display it was shown in; a binary one is shown in hex.
  if (viewer.options.hexFileType == 0 && then != Then::asLoaded) {
    viewer.view.hexDisplay = hexDisplay;
  }

  const LineNumber count = doc.lineCount;
  view.maxLineWidth = viewer.view.hexDisplay == 1
                          ? kHexLineWidth
                          : LongestLineWidth(viewer.document, viewer.view.hexDisplay == 1);
  view.lineLimit = doc.lineCount;
  UpdateScrollRanges(window, viewer.document, viewer.view);  // pageLines follows the new count
  const LineNumber lastPage = std::max(LineNumber(0), count - view.pageLines);
  LineNumber top = oldTop;
  switch (then) {
    case Then::keepTop:
      break;
    case Then::toNewEnd:
      if (endInView) top = std::max(top, lastPage);
      break;
    case Then::fromStart:
    case Then::asLoaded:
      top = LineNumber(0);
      break;
  }
  if (top >= count) top = lastPage;

  if (then == Then::fromStart || then == Then::asLoaded) {
    ForgetMarkAndFound(viewer);
  } else {
    RestoreMark(viewer, mark, count);
    viewer.view.foundLine = found;
    KeepInside(&viewer.view.foundLine, count);
  }
  viewer.view.highlightFound = 0;
  viewer.view.scrollToLine = kNoLine;

  ComposeTitle(window, viewer);
  view.targetTopLine = top;
  // Wrapped rows: the row on top stays with its line; the new end shows at the page's foot.
  ForgetWrappedLines(view);
  view.targetTopRow = top == oldTop && then != Then::fromStart ? oldRow : 0;
  if (WrapsRows(doc, view) && then == Then::toNewEnd && endInView) {
    PlaceWrappedEnd(doc, view, oldTop, oldRow);
    top = view.targetTopLine;
  }
  view.lineScrollPending = 0;
  PositionWindow(viewer.document, top);
  view.topAddress = LineStart(viewer.document, top);
  if (filterHold.held) {
    view.topLine = view.paintedTopLine = top;
    ApplyFilterAgain(window, viewer, filterHold, then == Then::toNewEnd);
    return true;
  }
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  return true;
}

enum class Change { none, grown, replaced };

// Up to kSample bytes of the file at offset, as a file handle reads them now.
size_t ReadAt(HFILE file, FileOffset offset, uint8_t* bytes, size_t count) {
  if (_llseek(file, offset.get(), SEEK_SET_) != offset.get()) return 0;
  return _lread(file, bytes, static_cast<uint32_t>(count));
}

// Whether the file at the path still begins and ends (up to the shown end) with the bytes the
// document shows there; for a decompressed file, with the file's own bytes it was read from.
bool SameShownBytes(Viewer& viewer, HFILE file, int64_t shownEnd) {
  const int64_t length = std::min<int64_t>(shownEnd, kSample);
  if (length <= 0) return true;
  const bool decompressed = viewer.document.decompressed != nullptr;
  for (const FileOffset at : {FileOffset(0), FileOffset(shownEnd - length)}) {
    uint8_t shown[kSample];
    uint8_t now[kSample];
    const size_t count = static_cast<size_t>(length);
    const size_t held =
        decompressed ? ReadFileBytes(viewer.document, static_cast<uint64_t>(at.get()), shown, count)
                     : ReadDocumentBytes(viewer.document, at, shown, count);
    if (held != count) return false;
    const size_t got = ReadAt(file, at, now, count);
    // A read that fails tells nothing of a change: the file is looked at again next time, as
    // one that is away for a moment is, and the document stays.
    if (got != count && GetReadError() != 0) return true;
    if (got != count) return false;
    if (std::memcmp(shown, now, count) != 0) return false;
  }
  return true;
}

Change LookAtFile(Viewer& viewer) {
  const Document& doc = viewer.document;
  OFSTRUCT info;
  // A file that is away for a moment (a log being rotated) is looked for again next time.
  const HFILE file = OpenFile(doc.fileName, &info, OF_READ | OF_SHARE_DENY_WRITE);
  if (file == HFILE_ERROR) return Change::none;
  const int64_t size = _filelengthi64(file);
  Change change = Change::none;
  // A decompressed document was read from the file's own bytes: they are what is compared.
  const bool decompressed = doc.decompressed != nullptr;
  const int64_t known = decompressed ? doc.rawSize : doc.fileSize;
  const int64_t shownEnd =
      decompressed ? doc.rawSize
                   : std::min<int64_t>(doc.fileSize, viewer.document.window.documentSize);
  if (size < 0) {
    change = Change::none;
  } else if (size < known || !SameShownBytes(viewer, file, shownEnd)) {
    change = Change::replaced;
  } else if (size > known) {
    // A document whose count was stopped shows nothing of what is added.
    change = viewer.document.window.countStopped == 1 ? Change::none : Change::grown;
  }
  _lclose(file);
  return change;
}

void StartTimer(HWND window, const Viewer& viewer) {
  if (viewer.followEnd) {
    SetTimer(window, IDT_FOLLOWEND, kFollowPeriod);
  } else {
    KillTimer(window, IDT_FOLLOWEND);
  }
}

}  // namespace

void ReadAgainInCharacterSet(HWND window, Viewer& viewer, CharacterSet set) {
  if (viewer.document.fileLoaded != 1 || viewer.reloading) return;
  SetNextCharacterSet(viewer.document, set);
  ReadAgain(window, viewer, true, Then::fromStart, true);
}

void ReloadCommand(HWND window, Viewer& viewer) {
  if (viewer.document.fileLoaded != 1 || viewer.reloading) return;
  ReadAgain(window, viewer, true, Then::keepTop);
}

void ShowCompressedCommand(HWND window, Viewer& viewer) {
  Document& doc = viewer.document;
  if (doc.fileLoaded != 1 || viewer.reloading || doc.compression == Compression::none) return;
  const uint16_t before = doc.showCompressed;
  doc.showCompressed = before == 1 ? 0 : 1;
  if (!ReadAgain(window, viewer, true, Then::asLoaded)) doc.showCompressed = before;
}

bool FollowEndOn(const Viewer& viewer) {
  return viewer.followEnd;
}

void FollowEndCommand(HWND window, Viewer& viewer) {
  if (viewer.document.fileLoaded != 1) return;
  viewer.followEnd = !viewer.followEnd;
  viewer.followEndForPipe = false;
  StartTimer(window, viewer);
}

void LoadFollowEnd(Viewer& viewer) {
  viewer.followEnd =
      GetPrivateProfileInt(kProfileSection, kKeyFollowEnd, 0, viewer.paths.profilePath) != 0;
  // A pipe still writing shows what it writes as it comes.
  viewer.followEndForPipe =
      !viewer.followEnd && GetSpoolState(viewer.document.fileName) == SPOOL_FILLING;
  if (viewer.followEndForPipe) viewer.followEnd = true;
}

// Off is the default: a profile without the key keeps going without it.
void AddFollowEndKey(Viewer& viewer, std::vector<std::string>* keys,
                     std::vector<std::string>* values) {
  char old[2] = {};
  GetPrivateProfileString(kProfileSection, kKeyFollowEnd, "", old, sizeof old,
                          viewer.paths.profilePath);
  const bool chosen = viewer.followEnd && !viewer.followEndForPipe;
  if (!chosen && old[0] == '\0') return;
  keys->push_back(kKeyFollowEnd);
  values->push_back(chosen ? "1" : "0");
}

void StartFollowEnd(HWND window, const Viewer& viewer) {
  StartTimer(window, viewer);
}

void OnFollowTimer(HWND window, Viewer& viewer, WPARAM id) {
  if (id != IDT_FOLLOWEND || !viewer.followEnd || viewer.reloading) return;
  // Not while a dialog, a message box or a print job has the window: they rely on the
  // document staying as it is.
  if (viewer.document.fileLoaded != 1 || !IsWindowEnabled(window)) return;
  // Nor before the count of the last reading is done, or its filter.
  if (viewer.document.window.countDone == 0) return;
  if (viewer.filter != nullptr && viewer.filter->job != nullptr) return;
  // Nor while the mouse marks a block: the drag holds its lines until the button comes up.
  if (viewer.view.mark.dragging == 1 || GetCapture() != nullptr) return;
  // A pipe's spool followed until its pipe ends: a look after the end that finds nothing new
  // ends the following.
  const bool pipeEnded =
      viewer.followEndForPipe && GetSpoolState(viewer.document.fileName) == SPOOL_ENDED;
  switch (LookAtFile(viewer)) {
    case Change::none:
      if (pipeEnded) {
        viewer.followEnd = viewer.followEndForPipe = false;
        StartTimer(window, viewer);
      }
      return;
    case Change::grown:
      ReadAgain(window, viewer, false, Then::toNewEnd);
      return;
    case Change::replaced:
      ReadAgain(window, viewer, false, Then::fromStart);
      return;
  }
}
