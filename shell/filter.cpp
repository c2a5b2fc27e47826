// Search, Filter: a second view of the document that shows only the lines that match (or that
// do not), each beside its line number. The lines are found on worker threads, in the
// background like the count; the view shows them as they come, and as far as the count has
// reached them. Show All Lines brings back the view of every line, on the line that was on top.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/counting.h"
#include "display/display.h"
#include "display/viewlines.h"
#include "fileaccess/charsets.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "resources/qvdlg.h"
#include "search/search.h"
#include "shell/shell.h"
#include "shell/viewer.h"

namespace {

// The first page waits this long at most for its lines; the rest come in the background.
constexpr auto kFirstPageWait = std::chrono::milliseconds(300);
constexpr DWORD kWaitMs = 20;
// The filter's text in the title, cut beyond this many bytes.
constexpr size_t kTitleText = 60;

// A text document shown as text. The workers tell lines by their LF bytes, which in UTF-16
// are also the low bytes of other characters: a UTF-16 document has no filter.
bool Filterable(const Viewer& viewer) {
  const Document& doc = viewer.document;
  return doc.fileLoaded == 1 && doc.window.buffer != nullptr && doc.lineBreakText == 1 &&
         doc.window.rowScheme == RowScheme::lines && viewer.view.hexDisplay == 0 &&
         viewer.options.forcedText == 0 && !IsUtf16(doc.characterSet);
}

// The display choices a view keeps from the other when it takes its place.
void TakeSettings(View& to, const View& from) {
  to.colors = from.colors;
  to.displayFont = from.displayFont;
  to.lineHeight = from.lineHeight;
  to.fontHeight = from.fontHeight;
  to.charWidth = from.charWidth;
  to.maxScrollLines = from.maxScrollLines;
  to.clientWidth = from.clientWidth;
  to.clientHeight = from.clientHeight;
  to.clientHeightPending = from.clientHeightPending;
  to.highlightMatches = from.highlightMatches;
  to.lineNumbers = from.lineNumbers;
  to.wrapLines = from.wrapLines;
  to.hexDisplay = from.hexDisplay;
  to.lastPattern = from.lastPattern;
  to.wrap.columnBarHidden = from.wrap.columnBarHidden;
  to.mark.rightClickUnmarks = from.mark.rightClickUnmarks;
}

// A view of the same document at its first line, nothing marked or found.
View FreshView(const View& settings) {
  View view;
  TakeSettings(view, settings);
  view.firstPaintDone = settings.firstPaintDone;
  view.maxLineWidth = settings.maxLineWidth;
  view.topLine = view.targetTopLine = view.paintedTopLine = view.bottomLine = LineNumber(0);
  view.lineLimit = LineNumber(0);
  return view;
}

// Puts line (of the view) on top; fill: as near as a full last page allows.
void PlaceTop(Document& doc, View& view, LineNumber line, bool fill = true) {
  const LineNumber count = ViewLineCount(doc, view);
  LineNumber top = std::min(line, fill ? count - view.pageLines : count - 1);
  if (top < LineNumber(0)) top = LineNumber(0);
  view.topLine = view.targetTopLine = view.paintedTopLine = top;
  view.lineScrollPending = 0;
}

void Retitle(HWND window, Viewer& viewer) {
  const char* name =
      viewer.document.fileTitle[0] != '\0' ? viewer.document.fileTitle : viewer.document.fileName;
  if (viewer.shell.titleText[0] == '\0') return;
  ComposeLinesTitle(viewer, viewer.titleName.empty() ? name : viewer.titleName.c_str());
  SetWindowText(window, viewer.shell.titleText);
}

void TellEnd(HWND window, const LineFilter& filter) {
  if (filter.end == ScanEnd::tooCostly) {
    MessageBox(window,
               "The regular expression is too costly for this file: matching it needs more "
               "backtracking than a filter may take. The filter stopped there.",
               "Quilvane", MB_ICONEXCLAMATION);
  } else if (filter.end == ScanEnd::readError) {
    const std::string text = std::string("The filter could not read the file: ") +
                             std::strerror(filter.error) + ". The lines before that are shown.";
    MessageBox(window, text.c_str(), "Quilvane", MB_ICONEXCLAMATION);
  }
}

// The job, if one runs, ends (its workers are joined); what they posted goes with them.
void EndJob(HWND window, LineFilter& filter) {
  if (filter.job == nullptr) return;
  filter.job.reset();
  MSG msg;
  while (PeekMessage(&msg, window, QVM_FILTERPROGRESS, QVM_FILTERPROGRESS, PM_REMOVE)) {
  }
  EndBackgroundWork();
}

// Takes what the workers have found, in order; true once the job has ended (it is gone then).
bool TakeFound(HWND window, Viewer& viewer) {
  LineFilter& filter = *viewer.filter;
  if (filter.job == nullptr) return true;
  ScanEnd end = ScanEnd::none;
  int error = 0;
  const bool done = filter.job->TakeInto(&filter.lines, &end, &error);
  filter.scanned = filter.firstLine + filter.job->LinesScanned();
  if (!done) return false;
  filter.end = end;
  filter.error = error;
  EndJob(window, filter);
  NoteWorkEnded(viewer.shell);
  return true;
}

// The view follows the lines found: its range, and a page not yet full.
void FollowFound(HWND window, Viewer& viewer) {
  View& view = viewer.view;
  if (!IsFiltered(view)) return;
  const uint16_t pageLines = view.pageLines;
  view.lineLimit = ViewLineCount(viewer.document, view);
  UpdateScrollRanges(window, viewer.document, view);
  if (view.pageLines != pageLines || view.bottomLine < view.topLine + view.pageLines) {
    InvalidateRect(window, nullptr, TRUE);
  }
  Retitle(window, viewer);
}

// Starts the workers on the document from line (at offset) on.
void StartJob(HWND window, Viewer& viewer, int64_t line, uint64_t offset) {
  LineFilter& filter = *viewer.filter;
  FilterRequest r = FilterRequestFor(viewer.document, filter.pattern);
  r.from = offset;
  r.firstLine = line;
  r.invert = filter.settings.invert == 1;
  filter.firstLine = line;
  filter.scanned = line;
  filter.end = ScanEnd::none;
  filter.error = 0;
  BeginBackgroundWork();
  filter.job = std::make_unique<FilterJob>(
      std::move(r), [window] { PostMessage(window, QVM_FILTERPROGRESS, 0, 0); });
}

// Waits for the job: until it ends, Esc stops it, or (with a limit) the lines from the
// document's line `from` on fill a page. The title shows how far it is meanwhile.
void WaitForFound(HWND window, Viewer& viewer, LineNumber from, bool limited) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<MSG> kept;
  SendMessage(window, QVM_WAITCURSOR, 0, 0);
  for (;;) {
    LineFilter& filter = *viewer.filter;
    if (EscapePressed(window, &kept)) filter.job->Stop();
    if (TakeFound(window, viewer)) break;
    if (limited) {
      const uint64_t at = filter.lines.IndexAtOrAfter(from.get());
      if (filter.lines.size() >= at + std::max<uint16_t>(viewer.view.pageLines, 1) ||
          std::chrono::steady_clock::now() - start >= kFirstPageWait) {
        break;
      }
    } else if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(500)) {
      // The title as it stood, and how far: the document's source may be the workers' now.
      const std::string text = std::string(viewer.shell.titleText) + " filtering " +
                               std::to_string(filter.job->Percent()) + "%";
      SetWindowText(window, text.c_str());
    }
    MSG msg;
    bool posted = false;
    while (PeekMessage(&msg, window, QVM_FILTERPROGRESS, QVM_FILTERPROGRESS, PM_REMOVE)) {
      posted = true;
    }
    if (!posted) WaitForWorkers(kWaitMs);
  }
  SendMessage(window, QVM_ARROWCURSOR, 0, 0);
  for (const MSG& m : kept) PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
}

// The filter's view follows the lines found so far, with the document's line `top` (or the
// first shown after it) on top.
void PlaceFilterView(HWND window, Viewer& viewer, LineNumber top) {
  View& view = viewer.view;
  view.lineLimit = ViewLineCount(viewer.document, view);
  UpdateScrollRanges(window, viewer.document, view);
  PlaceTop(viewer.document, view, ViewLineOf(viewer.document, view, top));
  view.vScrollPos = ThumbPosition(viewer.document, view, view.topLine);
  SetScrollPos(window, SB_VERT, view.vScrollPos, TRUE);
  Retitle(window, viewer);
  InvalidateRect(window, nullptr, TRUE);
}

// The filter's view takes the window's place.
void ShowFilterView(HWND window, Viewer& viewer, LineNumber top) {
  viewer.view = FreshView(viewer.fullView);
  viewer.view.shownLines = &viewer.filter->lines;
  PlaceFilterView(window, viewer, top);
}

// The view of every line again, with the document's line `top` on top.
void ShowFullView(HWND window, Viewer& viewer, LineNumber top) {
  const View filtered = viewer.view;
  View& view = viewer.view;
  view = viewer.fullView;
  TakeSettings(view, filtered);
  view.shownLines = nullptr;
  view.farTop = -1;
  view.hexSkipLine = kNoLine;
  view.topRow = view.targetTopRow = view.paintedTopRow = 0;
  view.lineScrollPending = 0;
  view.scrollToLine = kNoLine;
  view.highlightFound = 0;
  view.paintedWidths.clear();
  // The match found in the filter's lines stays the one found.
  if (filtered.foundLine != kNoLine) {
    view.foundLine = DocumentLine(viewer.document, filtered, filtered.foundLine);
    view.foundOffset = filtered.foundOffset;
    view.foundColumn = filtered.foundColumn;
    view.foundLength = filtered.foundLength;
    view.searchFromFound = filtered.searchFromFound;
  }
  view.lineLimit = viewer.document.lineCount;
  UpdateScrollRanges(window, viewer.document, view);
  PlaceTop(viewer.document, view, top, false);
  PositionWindow(viewer.document, view.topLine);
  view.topAddress = LineStart(viewer.document, view.topLine);
  view.vScrollPos = ThumbPosition(viewer.document, view, view.topLine);
  SetScrollPos(window, SB_VERT, view.vScrollPos, TRUE);
  InvalidateRect(window, nullptr, TRUE);
}

// The document's line on top of the view shown.
LineNumber DocumentTop(const Viewer& viewer) {
  const View& view = viewer.view;
  if (!IsFiltered(view)) return view.topLine;
  if (ViewLineCount(viewer.document, view) <= LineNumber(0)) return viewer.fullView.topLine;
  return DocumentLine(viewer.document, view, view.topLine);
}

// A stopped count goes on: the filter's lines are shown as the count reaches them.
void KeepCounting(HWND window, Document& doc) {
  if (doc.window.countStopped == 1 && ResumeCount(doc)) CountInBackground(window, doc);
}

}  // namespace

bool FilterShown(const Viewer& viewer) {
  return viewer.filter != nullptr;
}

bool FilterAvailable(const Viewer& viewer) {
  return FilterShown(viewer) || Filterable(viewer);
}

void AppendFilterState(Viewer& viewer) {
  if (viewer.filter == nullptr) return;
  const LineFilter& filter = *viewer.filter;
  char* title = viewer.shell.titleText;
  const size_t used = std::strlen(title);
  if (used + 1 >= sizeof viewer.shell.titleText) return;
  std::string text = filter.settings.filterText;
  if (text.size() > kTitleText) text = text.substr(0, kTitleText) + "...";
  std::string state;
  if (filter.job != nullptr) {
    state = ", filtering " + std::to_string(filter.job->Percent()) + "%";
  } else if (filter.end == ScanEnd::stopped) {
    state = " (filter stopped)";
  }
  std::snprintf(title + used, sizeof viewer.shell.titleText - used,
                "  [Filter%s \"%s\": %llu of %lld lines%s]",
                filter.settings.invert == 1 ? " not" : "", text.c_str(),
                static_cast<unsigned long long>(filter.lines.size()),
                static_cast<long long>(filter.scanned), state.c_str());
}

void FilterCommand(HWND window, Viewer& viewer) {
  if (!FilterAvailable(viewer)) return;
  Document& doc = viewer.document;
  FilterDialogData data{&viewer.filterChoice, doc.characterSet != CharacterSet::oem};
  if (DialogBoxParam(viewer.shell.instance, "FILTER", window, FILTERDLG, &data) != 1) return;
  const FilterSettings& choice = viewer.filterChoice;
  std::shared_ptr<const Pattern> pattern =
      DocumentPattern(window, doc, choice.filterKind, choice.filterText, choice.ignoreCase == 1);
  if (pattern == nullptr) return;
  const LineNumber top = DocumentTop(viewer);
  if (FilterShown(viewer)) {
    // A new filter of the same document: the view of every line is kept as it was.
    EndJob(window, *viewer.filter);
    const View filtered = viewer.view;
    TakeSettings(viewer.fullView, filtered);
  } else {
    viewer.fullView = viewer.view;
  }
  auto filter = std::make_unique<LineFilter>();
  filter->settings = choice;
  filter->pattern = std::move(pattern);
  viewer.filter = std::move(filter);
  KeepCounting(window, doc);
  StartJob(window, viewer, 0, 0);
  ShowFilterView(window, viewer, top);
  // The first page at once; a filter that lends the document's own (decompressing) source to
  // its workers runs to its end, the window waiting for it.
  WaitForFound(window, viewer, top, !LendsDocumentSource(doc));
  if (viewer.filter->job == nullptr) TellEnd(window, *viewer.filter);
  PlaceFilterView(window, viewer, top);
  UpdateWindow(window);
}

void OnFilterProgress(HWND window, Viewer& viewer) {
  if (viewer.filter == nullptr || viewer.filter->job == nullptr) return;
  if (TakeFound(window, viewer)) TellEnd(window, *viewer.filter);
  FollowFound(window, viewer);
}

bool StopFilter(HWND window, Viewer& viewer) {
  if (viewer.filter == nullptr || viewer.filter->job == nullptr) return false;
  viewer.filter->job->Stop();
  TakeFound(window, viewer);
  FollowFound(window, viewer);
  return true;
}

void EndFilter(HWND window, Viewer& viewer) {
  if (viewer.filter == nullptr) return;
  const LineNumber top = DocumentTop(viewer);
  EndJob(window, *viewer.filter);
  ShowFullView(window, viewer, top);
  viewer.filter.reset();
  Retitle(window, viewer);
}

void ShowAllLinesCommand(HWND window, Viewer& viewer) {
  if (viewer.filter == nullptr) return;
  EndFilter(window, viewer);
  UpdateWindow(window);
}

FilterHold HoldFilter(HWND window, Viewer& viewer) {
  FilterHold hold;
  if (viewer.filter == nullptr) return hold;
  const View& view = viewer.view;
  hold.held = true;
  hold.top = DocumentTop(viewer);
  hold.endInView = view.bottomLine >= ViewLineCount(viewer.document, view);
  hold.complete = viewer.filter->job == nullptr && viewer.filter->end == ScanEnd::none;
  EndJob(window, *viewer.filter);
  // The reading goes by the document's lines: the view of every line does it.
  auto filter = std::move(viewer.filter);
  ShowFullView(window, viewer, hold.top);
  viewer.filter = std::move(filter);
  return hold;
}

void ApplyFilterAgain(HWND window, Viewer& viewer, const FilterHold& hold, bool grown) {
  if (!hold.held || viewer.filter == nullptr) return;
  Document& doc = viewer.document;
  LineFilter& filter = *viewer.filter;
  // The character set may have changed with the reading: the text is the document's bytes.
  filter.pattern = DocumentPattern(window, doc, filter.settings.filterKind,
                                   filter.settings.filterText, filter.settings.ignoreCase == 1);
  if (filter.pattern == nullptr || !Filterable(viewer)) {
    viewer.filter.reset();
    Retitle(window, viewer);
    return;
  }
  LineNumber top = viewer.view.topLine;
  // Lines added to a file filtered to its end: only they are filtered, from the last line
  // before them on, which may have grown.
  int64_t from = 0;
  if (grown && hold.complete && filter.scanned > 0 && filter.scanned <= doc.lineCount.get()) {
    from = filter.scanned - 1;
  }
  filter.lines.DropFrom(from);
  viewer.fullView = viewer.view;
  StartJob(window, viewer, from,
           static_cast<uint64_t>(LineFileOffset(doc, LineNumber(from)).get()));
  ShowFilterView(window, viewer, top);
  WaitForFound(window, viewer, top, false);
  TellEnd(window, filter);
  PlaceFilterView(window, viewer, top);
  View& view = viewer.view;
  if (grown && hold.endInView) {
    const LineNumber shown = ViewLineOf(doc, view, top);
    // The new last line comes into view; the page never moves up for it.
    const LineNumber count = ViewLineCount(doc, view);
    const LineNumber last = std::max(count - view.pageLines, LineNumber(0));
    view.topLine = view.targetTopLine = view.paintedTopLine =
        std::min(std::max(shown, last), std::max(count - 1, LineNumber(0)));
  }
  UpdateWindow(window);
}

void DropFilter(HWND window, Viewer& viewer) {
  if (viewer.filter == nullptr) return;
  EndJob(window, *viewer.filter);
  const View filtered = viewer.view;
  viewer.view = viewer.fullView;
  TakeSettings(viewer.view, filtered);
  viewer.view.shownLines = nullptr;
  viewer.filter.reset();
}
