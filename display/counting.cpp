// The count of a document's lines as the main window drives it: the steps it posts itself while
// idle, their progress messages, and the count to the end that Esc stops.
#include "display/counting.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "fileaccess/compressed.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/loading.h"
#include "resources/qvdlg.h"

void CountInBackground(HWND window, Document& doc) {
  if (window == nullptr) return;
  if (doc.window.countDone == 0) PostIdleMessage(window, QVM_COUNTSTEP, doc.count.generation, 0);
  // The title shows the count's progress, that a snapshot is shown, and that the file is
  // compressed (the shell then also says whether its data was damaged).
  if (doc.window.countDone == 0 || doc.window.snapshot != nullptr ||
      doc.compression != Compression::none) {
    PostMessage(window, QVM_COUNTPROGRESS, 0, 0);
  }
}

void CountStepMessage(HWND window, Document& doc, WPARAM generation) {
  // A step queued for the count of an earlier load ends its chain.
  if (doc.window.countDone == 1 || generation != doc.count.generation) return;
  if (CountStep(doc, kCountStepBlocks)) PostIdleMessage(window, QVM_COUNTSTEP, generation, 0);
  SendMessage(window, QVM_COUNTPROGRESS, 0, 0);
}

bool EscapePressed(HWND window, std::vector<MSG>* kept) {
  // Only the characters are looked through: the keys stay queued in their order, and a key
  // whose character was queued with it is not given another one when it is handled.
  MSG msg;
  while (PeekMessage(&msg, window, WM_CHAR, WM_CHAR, PM_REMOVE)) {
    if (msg.wParam == VK_ESCAPE) return true;
    kept->push_back(msg);
  }
  return false;
}

namespace {

// The count driven now until it has the lines before limit (kNoLine: to its end), or to its
// end; Esc stops it. Answers 0 when Esc stopped it.
uint16_t CountUntil(HWND window, Document& doc, LineNumber limit) {
  // A count that Esc stopped goes on from where it stood.
  const bool resumed = ResumeCount(doc);
  auto reached = [&] { return limit != kNoLine && doc.lineCount > limit; };
  if (doc.window.countDone == 1 || reached()) return 1;
  if (window == nullptr) {
    while (CountStep(doc, kCountStepBlocks) && !reached()) {
    }
    return 1;
  }
  SendMessage(window, QVM_WAITCURSOR, 0, 0);
  std::vector<MSG> kept;
  bool stopped = false;
  while (CountStep(doc, kCountStepBlocks) && !reached()) {
    SendMessage(window, QVM_COUNTPROGRESS, 0, 0);
    if (EscapePressed(window, &kept)) {
      stopped = true;
      StopCount(doc);
      break;
    }
  }
  SendMessage(window, QVM_COUNTPROGRESS, 0, 0);
  SendMessage(window, QVM_ARROWCURSOR, 0, 0);
  // Short of the end, the rest goes on in the background; one stopped before had no steps
  // queued any more.
  if (resumed && doc.window.countDone == 0) CountInBackground(window, doc);
  for (const MSG& msg : kept) PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  return stopped ? 0 : 1;
}

}  // namespace

uint16_t CountToEnd(HWND window, Document& doc) {
  return CountUntil(window, doc, kNoLine);
}

uint16_t CountToLine(HWND window, Document& doc, LineNumber line) {
  return CountUntil(window, doc, line + 1);
}

bool ReachLine(HWND window, Document& doc, LineNumber line) {
  // Less than this is decompressed without a word (a few tens of milliseconds at most).
  constexpr uint64_t kLongDecode = uint64_t{16} << 20;
  if (doc.decompressed == nullptr || window == nullptr || doc.window.blockCount == 0) return true;
  const uint64_t offset = doc.window.rowScheme == RowScheme::hexRows
                              ? static_cast<uint64_t>(std::max<int64_t>(line.get(), 0)) * 16
                              : BlockOfLineStart(doc, line) * kBlockSize;
  const uint64_t distance = doc.decompressed->DecodeDistance(offset);
  if (distance < kLongDecode) return true;
  char title[400] = {};
  GetWindowText(window, title, sizeof title);
  SendMessage(window, QVM_WAITCURSOR, 0, 0);
  std::vector<MSG> kept;
  const uint64_t from = offset - distance;
  doc.decompressed->SetProgress([&](uint64_t at) {
    char text[sizeof title + 40];
    const uint64_t done = at > from ? at - from : 0;
    std::snprintf(text, sizeof text, "%s decompressing %d%%", title,
                  static_cast<int>(std::min<uint64_t>(done * 100 / distance, 99)));
    SetWindowText(window, text);
    return !EscapePressed(window, &kept);
  });
  uint8_t byte = 0;
  const SourceRead got = doc.decompressed->Read(offset, &byte, 1);
  doc.decompressed->SetProgress(nullptr);
  SetWindowText(window, title);
  SendMessage(window, QVM_ARROWCURSOR, 0, 0);
  for (const MSG& msg : kept) PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  return got.status != SourceStatus::cancelled;
}
