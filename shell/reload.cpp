// Reload and Follow End: reading the shown file again in place. Reload keeps the top line, the
// display and the mark where they still lie inside the file. Follow End looks at the file a
// few times a second: grown, it is read again and, when its last line was in view, the new
// last line comes into view; shrunk or replaced, it is read again from its start.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "display/display.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/linetypes.h"
#include "fileaccess/loading.h"
#include "resources/qvdlg.h"
#include "shell/shell.h"
#include "state/hexrows.h"
#include "state/profilenames.h"
#include "state/viewer.h"

namespace {

constexpr UINT kFollowPeriod = 250;  // milliseconds between looks at the file
constexpr size_t kSample = 64;       // bytes compared at each end of what is shown

bool followEnd = false;
bool followEndForPipe = false;  // on for a pipe's spool, not the user's choice to keep
bool reloading = false;         // a look at the file never starts inside a reload

// Where the view goes once the file is read again.
enum class Then { keepTop, toNewEnd, fromStart };

// A line field that allows none, kept only while the line lies inside the document.
void KeepInside(LineNumber* line, LineNumber count) {
  if (*line != kNoLine && *line >= count) *line = kNoLine;
}

void RestoreMark(const MarkState& before, LineNumber count) {
  MarkState& mark = viewer.mark;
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

void ForgetMarkAndFound() {
  MarkState& mark = viewer.mark;
  mark.markFirst = mark.markLast = kNoLine;
  mark.markValid = 0;
  mark.marking = 0;
  viewer.search.foundLine = kNoLine;
}

void ComposeTitle(HWND window) {
  // Before any Open the caption is the program's own: it stays so.
  if (viewer.shell.titleText[0] == '\0') return;
  const char* name =
      viewer.document.fileTitle[0] != '\0' ? viewer.document.fileTitle : viewer.document.fileName;
  if (viewer.options.hexDisplay == 1) {
    ComposeBytesTitle(name, true);
  } else {
    ComposeLinesTitle(name);
  }
  SetWindowText(window, viewer.shell.titleText);
}

// Reads the file again; false (the document as it was, or none when it vanished in between)
// when it cannot be. prompt: a file that cannot be opened is said so, as at Open.
bool ReadAgain(HWND window, bool prompt, Then then) {
  DocumentState& doc = viewer.document;
  OFSTRUCT info;
  const UINT style = OF_READ | OF_SHARE_DENY_WRITE | (prompt ? OF_PROMPT | OF_CANCEL : 0);
  const HFILE probe = OpenFile(doc.fileName, &info, style);
  if (probe == HFILE_ERROR) return false;
  _lclose(probe);

  ViewState& view = viewer.view;
  const LineNumber oldTop = view.topLine;
  const bool endInView = view.bottomLine >= doc.lineCount;
  const uint16_t hexDisplay = viewer.options.hexDisplay;
  const MarkState mark = viewer.mark;
  const LineNumber found = viewer.search.foundLine;

  reloading = true;
  const uint16_t loaded = LoadDocument(doc.fileName);
  reloading = false;
  if (loaded == 0) {
    // It could be opened a moment ago: whatever refused it now has said why.
    InvalidateRect(window, nullptr, TRUE);
    return false;
  }
  // The top line and the end are lines of the whole document (Esc stops the count there).
  CountToEnd(window);
  CountInBackground(window);
  // A text document keeps the display it was shown in; a binary one is shown in hex.
  if (viewer.options.hexFileType == 0) viewer.options.hexDisplay = hexDisplay;

  const LineNumber count = doc.lineCount;
  view.maxLineWidth = viewer.options.hexDisplay == 1 ? kHexLineWidth : LongestLineWidth();
  view.lineLimit = doc.lineCount;
  UpdateScrollRanges(window);  // pageLines follows the new count
  const LineNumber lastPage = std::max(LineNumber(0), count - view.pageLines);
  LineNumber top = oldTop;
  switch (then) {
    case Then::keepTop:
      break;
    case Then::toNewEnd:
      if (endInView) top = std::max(top, lastPage);
      break;
    case Then::fromStart:
      top = LineNumber(0);
      break;
  }
  if (top >= count) top = lastPage;

  if (then == Then::fromStart) {
    ForgetMarkAndFound();
  } else {
    RestoreMark(mark, count);
    viewer.search.foundLine = found;
    KeepInside(&viewer.search.foundLine, count);
  }
  viewer.search.highlightFound = 0;
  viewer.search.scrollToLine = kNoLine;

  ComposeTitle(window);
  view.targetTopLine = top;
  view.lineScrollPending = 0;
  PositionWindow(top);
  view.topAddress = LineStart(top);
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
// document shows there.
bool SameShownBytes(HFILE file, int64_t shownEnd) {
  const int64_t length = std::min<int64_t>(shownEnd, kSample);
  if (length <= 0) return true;
  for (const FileOffset at : {FileOffset(0), FileOffset(shownEnd - length)}) {
    uint8_t shown[kSample];
    uint8_t now[kSample];
    const size_t count = static_cast<size_t>(length);
    if (ReadDocumentBytes(at, shown, count) != count) return false;
    if (ReadAt(file, at, now, count) != count) return false;
    if (std::memcmp(shown, now, count) != 0) return false;
  }
  return true;
}

Change LookAtFile() {
  const DocumentState& doc = viewer.document;
  OFSTRUCT info;
  // A file that is away for a moment (a log being rotated) is looked for again next time.
  const HFILE file = OpenFile(doc.fileName, &info, OF_READ | OF_SHARE_DENY_WRITE);
  if (file == HFILE_ERROR) return Change::none;
  const int64_t size = _filelengthi64(file);
  Change change = Change::none;
  const int64_t shownEnd = std::min<int64_t>(doc.fileSize, fileWindow.documentSize);
  if (size < 0) {
    change = Change::none;
  } else if (size < doc.fileSize || !SameShownBytes(file, shownEnd)) {
    change = Change::replaced;
  } else if (size > doc.fileSize) {
    // A document whose count was stopped shows nothing of what is added.
    change = fileWindow.countStopped == 1 ? Change::none : Change::grown;
  }
  _lclose(file);
  return change;
}

void StartTimer(HWND window) {
  if (followEnd) {
    SetTimer(window, IDT_FOLLOWEND, kFollowPeriod);
  } else {
    KillTimer(window, IDT_FOLLOWEND);
  }
}

}  // namespace

void ReloadCommand(HWND window) {
  if (viewer.document.fileLoaded != 1 || reloading) return;
  ReadAgain(window, true, Then::keepTop);
}

bool FollowEndOn() {
  return followEnd;
}

void FollowEndCommand(HWND window) {
  if (viewer.document.fileLoaded != 1) return;
  followEnd = !followEnd;
  followEndForPipe = false;
  StartTimer(window);
}

void LoadFollowEnd() {
  followEnd =
      GetPrivateProfileInt(kProfileSection, kKeyFollowEnd, 0, viewer.paths.profilePath) != 0;
  // A pipe still writing shows what it writes as it comes.
  followEndForPipe = !followEnd && GetSpoolState(viewer.document.fileName) == SPOOL_FILLING;
  if (followEndForPipe) followEnd = true;
}

// Off is the default: a profile without the key keeps going without it.
void AddFollowEndKey(std::vector<std::string>* keys, std::vector<std::string>* values) {
  char old[2] = {};
  GetPrivateProfileString(kProfileSection, kKeyFollowEnd, "", old, sizeof old,
                          viewer.paths.profilePath);
  const bool chosen = followEnd && !followEndForPipe;
  if (!chosen && old[0] == '\0') return;
  keys->push_back(kKeyFollowEnd);
  values->push_back(chosen ? "1" : "0");
}

void StartFollowEnd(HWND window) {
  StartTimer(window);
}

void OnFollowTimer(HWND window, WPARAM id) {
  if (id != IDT_FOLLOWEND || !followEnd || reloading) return;
  // Not while a dialog, a message box or a print job has the window: they rely on the
  // document staying as it is.
  if (viewer.document.fileLoaded != 1 || !IsWindowEnabled(window)) return;
  // Nor before the count of the last reading is done.
  if (fileWindow.countDone == 0) return;
  // Nor while the mouse marks a block: the drag holds its lines until the button comes up.
  if (viewer.mark.dragging == 1 || GetCapture() != nullptr) return;
  switch (LookAtFile()) {
    case Change::none:
      return;
    case Change::grown:
      ReadAgain(window, false, Then::toNewEnd);
      return;
    case Change::replaced:
      ReadAgain(window, false, Then::fromStart);
      return;
  }
}
