// Loading a document: the file buffers, opening and classifying the file, choosing text or
// rows, counting the display lines into the line index, and the warning box of this path.
#include "fileaccess/loading.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "fileaccess/charsets.h"
#include "fileaccess/classify.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/lineends.h"
#include "fileaccess/lineindex.h"
#include "fileaccess/scan.h"
#include "fileaccess/utf8.h"
#include "resources/qvdlg.h"
#include "state/hexrows.h"
#include "state/viewer.h"

namespace {

constexpr size_t kWarningSize = 250;
constexpr size_t kMaxSnapshot = size_t{64} << 20;
constexpr const char* kCaption = "Quilvane";
constexpr const char* kBuffersFailed = "Fatal Error Initializing File Buffers!";

// Allocates and locks a moveable block; false (and nothing held) when either step fails.
bool AllocLocked(size_t size, HGLOBAL* handle, void** memory) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return false;
  void* locked = GlobalLock(block);
  if (locked == nullptr) {
    GlobalFree(block);
    return false;
  }
  *handle = block;
  *memory = locked;
  return true;
}

void Release(HGLOBAL* handle) {
  if (*handle == nullptr) return;
  GlobalUnlock(*handle);
  GlobalFree(*handle);
  *handle = nullptr;
}

// Block table entries a full count of a document of size bytes leaves: two per 32 KB read, the
// second only when that read passed 16 KB, and one for the final (possibly empty) read.
uint64_t EntriesFor(uint64_t size) {
  const uint64_t reads = size / kWindowSize;
  const uint64_t rest = size % kWindowSize;
  return 2 * reads + (rest <= kBlockSize ? 1 : 2);
}

// The count's own buffer: the window keeps showing the page while the count reads on.
constexpr uint64_t kCountReadBlocks = 8;
uint8_t countBuffer[kCountReadBlocks * kBlockSize];
uint64_t countedBytes = 0;     // bytes of the document counted so far
WPARAM countGeneration = 0;    // one more for every count begun
bool countedEndsLine = false;  // the counted bytes end with an LF

// Rows depend on lengths alone: no read is needed.
LineNumber CountRows() {
  FileWindow& w = fileWindow;
  w.documentSize = static_cast<uint64_t>(std::max<int64_t>(viewer.document.fileSize, 0));
  w.blockCount = EntriesFor(w.documentSize);
  w.countDone = 1;
  return LineNumber(static_cast<int64_t>((w.documentSize + kHexRowBytes - 1) / kHexRowBytes));
}

// The lines of the document as far as it is counted: while the count runs, the line in
// progress at the end of the counted bytes is one; at the end, the bytes after the last LF.
LineNumber CountedLines() {
  uint64_t lines = lineIndex.total;
  if (fileWindow.countDone == 0 || (countedBytes > 0 && !countedEndsLine)) ++lines;
  return LineNumber(static_cast<int64_t>(lines));
}

void PublishCount() {
  DocumentState& doc = viewer.document;
  doc.textLineCount = CountedLines();
  doc.lineCount = doc.textLineCount;
}

// The count has reached its end (the document's end, or a read that came short because the
// file shrank): the document is the bytes counted.
void FinishCount() {
  FileWindow& w = fileWindow;
  w.documentSize = countedBytes;
  w.blockCount = EntriesFor(countedBytes);
  w.countDone = 1;
  PublishCount();
}

// Files whose size the system does not know: one that reports 0 bytes but yields some, or
// one that reports more than it holds (a read of its last byte yields nothing). The probe asks
// for 8 bytes: some such files (a process's page map) refuse reads of less than one entry.
bool SizeIsUnknown(HFILE file, int64_t size) {
  uint8_t bytes[8] = {};
  const int64_t probe = size == 0 ? 0 : size - 1;
  if (_llseek(file, probe, SEEK_SET_) < 0) return false;
  const bool gotByte = _lread(file, bytes, sizeof bytes) >= 1;
  _llseek(file, 0, SEEK_SET_);
  return size == 0 ? gotByte : !gotByte;
}

void FreeSnapshot() {
  FileWindow& w = fileWindow;
  Release(&w.snapshotHandle);
  w.snapshot = nullptr;
  w.snapshotSize = 0;
}

// Reads such a file to its end once, up to kMaxSnapshot bytes, into a block that grows by
// doubling; false when no memory could be had.
bool TakeSnapshot(HFILE file) {
  FileWindow& w = fileWindow;
  FreeSnapshot();
  if (_llseek(file, 0, SEEK_SET_) < 0) return false;
  HGLOBAL handle = nullptr;
  void* memory = nullptr;
  size_t room = 64 * 1024;
  if (!AllocLocked(room, &handle, &memory)) return false;
  size_t used = 0;
  for (;;) {
    if (used == room) {
      if (room >= kMaxSnapshot) break;
      HGLOBAL larger = nullptr;
      void* moved = nullptr;
      if (!AllocLocked(std::min(room * 2, kMaxSnapshot), &larger, &moved)) {
        Release(&handle);
        return false;
      }
      std::memcpy(moved, memory, used);
      Release(&handle);
      handle = larger;
      memory = moved;
      room = std::min(room * 2, kMaxSnapshot);
    }
    const auto want = static_cast<uint32_t>(std::min<size_t>(room - used, 1u << 20));
    const uint32_t got = std::min(_lread(file, static_cast<uint8_t*>(memory) + used, want), want);
    if (got == 0) break;
    used += got;
  }
  _llseek(file, 0, SEEK_SET_);
  w.snapshotHandle = handle;
  w.snapshot = static_cast<const uint8_t*>(memory);
  w.snapshotSize = used;
  return true;
}

}  // namespace

void ShowWarning(HWND owner, const char* format, ...) {
  char text[kWarningSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  viewer.document.warningCancelled = 0;
  if (MessageBox(owner, text, kCaption, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL) {
    viewer.document.warningCancelled = 1;
  }
}

uint16_t InitFileBuffers() {
  FileWindow& w = fileWindow;
  void* memory = nullptr;
  if (w.lineTableHandle == nullptr) {
    if (!AllocLocked(kLineTableEntries * sizeof(uint16_t), &w.lineTableHandle, &memory)) return 0;
    w.LineTable = static_cast<uint16_t*>(memory);
  }
  if (w.bufferHandle == nullptr) {
    if (!AllocLocked(kWindowSize, &w.bufferHandle, &memory)) return 0;
    w.buffer = static_cast<uint8_t*>(memory);
    w.upperHalf = w.buffer + kBlockSize;
    w.dataEnd = w.buffer;
  }
  ResetFileWindow();
  return 1;
}

void FreeFileBuffers() {
  FileWindow& w = fileWindow;
  Release(&w.lineTableHandle);
  Release(&w.bufferHandle);
  FreeLineIndex();
  FreeSnapshot();
  w.LineTable = nullptr;
  w.buffer = nullptr;
  w.upperHalf = nullptr;
  w.dataEnd = nullptr;
  w.blockCount = 0;
  w.lineEntries = 0;
  if (viewer.document.fileHandle != HFILE_ERROR) {
    _lclose(viewer.document.fileHandle);
    viewer.document.fileHandle = HFILE_ERROR;
  }
}

void StartCount() {
  FileWindow& w = fileWindow;
  w.documentSize = static_cast<uint64_t>(std::max<int64_t>(viewer.document.fileSize, 0));
  w.blockCount = 0;
  w.countDone = 0;
  w.countStopped = 0;
  ++countGeneration;
  countedBytes = 0;
  countedEndsLine = false;
  lineIndex.blocks = 0;
  lineIndex.total = 0;
  if (w.documentSize == 0) FinishCount();
}

bool CountStep(uint64_t blocks) {
  FileWindow& w = fileWindow;
  if (w.countDone == 1) return false;
  for (uint64_t i = 0; i < blocks; i += kCountReadBlocks) {
    // Several blocks a read, each counted on its own.
    const uint64_t most = std::min<uint64_t>(blocks - i, kCountReadBlocks) * kBlockSize;
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(most, w.documentSize - countedBytes));
    const size_t got = want == 0 ? 0
                                 : ReadDocumentBytes(FileOffset(static_cast<int64_t>(countedBytes)),
                                                     countBuffer, want);
    for (size_t at = 0; at < got; at += kBlockSize) {
      const size_t length = std::min<size_t>(kBlockSize, got - at);
      AppendBlockCount(
          static_cast<uint16_t>(CountLineEnds(countBuffer + at, length, countedBytes + at)));
    }
    if (got > 0) {
      countedEndsLine = EndsWithLineFeed(countBuffer, got);
      countedBytes += got;
      w.blockCount = lineIndex.blocks;
    }
    // A read that ends inside a block, or short of what was asked, ends the document there.
    if (got < want || got % kBlockSize != 0 || countedBytes >= w.documentSize) {
      FinishCount();
      return false;
    }
  }
  PublishCount();
  return true;
}

void StopCount() {
  FileWindow& w = fileWindow;
  if (w.countDone == 1) return;
  // The document ends with the last whole line counted (a line longer than all that was
  // counted stays as far as it was counted).
  uint64_t end = countedBytes;
  while (end > 0) {
    const uint64_t from = end > kBlockSize ? end - kBlockSize : 0;
    const size_t got = ReadDocumentBytes(FileOffset(static_cast<int64_t>(from)), countBuffer,
                                         static_cast<size_t>(end - from));
    const size_t past = FindLastLineEnd(countBuffer, got, from);
    if (past != kNoLineEnd) {
      countedBytes = from + past;
      countedEndsLine = true;
      break;
    }
    end = from;
  }
  FinishCount();
  // The window holds nothing past the document's new end.
  const uint64_t held = w.bufferFileOffset + static_cast<uint64_t>(w.dataEnd - w.buffer);
  if (w.buffer != nullptr && held > w.documentSize) {
    if (w.bufferFileOffset >= w.documentSize) {
      LoadFirstWindow();
    } else {
      w.dataEnd = w.buffer + (w.documentSize - w.bufferFileOffset);
      IndexWindow();
    }
  }
}

void CountRest() {
  while (CountStep(UINT64_MAX)) {
  }
}

int CountPercent() {
  const uint64_t size = fileWindow.documentSize;
  if (fileWindow.countDone == 1 || size == 0) return 100;
  return static_cast<int>(countedBytes * 100 / size);
}

void CountInBackground(HWND window) {
  if (window == nullptr) return;
  if (fileWindow.countDone == 0) PostIdleMessage(window, QVM_COUNTSTEP, countGeneration, 0);
  // The title shows the count's progress, and that a snapshot is shown.
  if (fileWindow.countDone == 0 || fileWindow.snapshot != nullptr) {
    PostMessage(window, QVM_COUNTPROGRESS, 0, 0);
  }
}

void CountStepMessage(HWND window, WPARAM generation) {
  // A step queued for the count of an earlier load ends its chain.
  if (fileWindow.countDone == 1 || generation != countGeneration) return;
  if (CountStep(kCountStepBlocks)) PostIdleMessage(window, QVM_COUNTSTEP, generation, 0);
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

uint16_t CountToEnd(HWND window) {
  if (fileWindow.countDone == 1) return 1;
  if (window == nullptr) {
    CountRest();
    return 1;
  }
  SendMessage(window, QVM_WAITCURSOR, 0, 0);
  std::vector<MSG> kept;
  bool stopped = false;
  while (CountStep(kCountStepBlocks)) {
    SendMessage(window, QVM_COUNTPROGRESS, 0, 0);
    if (EscapePressed(window, &kept)) {
      stopped = true;
      StopCount();
      break;
    }
  }
  if (stopped) fileWindow.countStopped = 1;
  SendMessage(window, QVM_COUNTPROGRESS, 0, 0);
  SendMessage(window, QVM_ARROWCURSOR, 0, 0);
  for (const MSG& msg : kept) PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  return stopped ? 0 : 1;
}

LineNumber CountLines() {
  FileWindow& w = fileWindow;
  if (w.buffer == nullptr) return LineNumber(0);
  if (w.rowScheme == RowScheme::hexRows) return CountRows();
  StartCount();
  CountRest();
  return viewer.document.textLineCount;
}

std::optional<CharacterSet> nextSet;  // asked for by SetNextCharacterSet
bool setAskedFor = false;             // the document's set is the one asked for

// The set a text document's lines are counted in, before the count: the one asked for by
// SetNextCharacterSet, else UTF-16 where the first bytes show it. The other sets end their lines
// at the LF byte and are chosen once the first window is in (ChooseCharacterSet).
static void ChooseLineEnds() {
  DocumentState& doc = viewer.document;
  const DisplayOptions& options = viewer.options;
  const bool text = options.hexFileType != 1 && options.forcedText != 1;
  doc.characterSet = CharacterSet::oem;
  if (text && nextSet.has_value()) {
    doc.characterSet = *nextSet;
  } else if (text) {
    // The classification's sample says it, unless the extension lists decided without one.
    Utf16Sign sign = Utf16Sign::none;
    if (!SampledUtf16(&sign) && fileWindow.buffer != nullptr &&
        _llseek(doc.fileHandle, 0, SEEK_SET_) == 0) {
      const uint32_t got = _lread(doc.fileHandle, fileWindow.buffer, 1000);
      _llseek(doc.fileHandle, 0, SEEK_SET_);
      sign = LooksLikeUtf16(fileWindow.buffer, got <= 1000 ? got : 0);
    }
    if (sign == Utf16Sign::littleEndian) doc.characterSet = CharacterSet::utf16le;
    if (sign == Utf16Sign::bigEndian) doc.characterSet = CharacterSet::utf16be;
  }
  setAskedFor = text && nextSet.has_value();
  nextSet.reset();
  UseLineEnds(doc.characterSet == CharacterSet::utf16le   ? LineEnds::utf16le
              : doc.characterSet == CharacterSet::utf16be ? LineEnds::utf16be
                                                          : LineEnds::byte);
}

uint16_t OpenDocument(const char* path) {
  DocumentState& doc = viewer.document;
  DisplayOptions& options = viewer.options;
  if (path == nullptr || path[0] == '\0') return 0;
  if (doc.fileHandle != HFILE_ERROR) {
    _lclose(doc.fileHandle);
    doc.fileHandle = HFILE_ERROR;
  }
  doc.lineCount = LineNumber(0);
  FreeSnapshot();
  OFSTRUCT info;
  doc.fileHandle = OpenFile(path, &info, OF_READ | OF_SHARE_DENY_WRITE | OF_CANCEL | OF_PROMPT);
  if (doc.fileHandle == HFILE_ERROR) {
    doc.fileLoaded = 0;
    return 0;
  }
  int64_t size = _filelengthi64(doc.fileHandle);
  if (size < 0) {
    doc.fileLoaded = 0;
    return 0;
  }
  if (SizeIsUnknown(doc.fileHandle, size)) {
    if (!TakeSnapshot(doc.fileHandle)) {
      ShowWarning(viewer.shell.mainWindow, "%s", kBuffersFailed);
      doc.fileLoaded = 0;
      return 0;
    }
    size = static_cast<int64_t>(fileWindow.snapshotSize);
  }
  doc.fileSize = size;
  if (fileWindow.buffer == nullptr) {
    ShowWarning(viewer.shell.mainWindow, "%s", kBuffersFailed);
    doc.fileLoaded = 0;
    return 0;
  }

  doc.lineBreakText = ClassifyContent(fileWindow.buffer, path);
  options.forcedText = 0;
  if (options.autoDetect == 1) {
    options.textFileType = doc.lineBreakText;
    options.hexFileType = doc.lineBreakText == 1 ? 0 : 1;
    options.hexDisplay = options.hexFileType;
  } else if (doc.lineBreakText != 1 && options.textFileType == 1) {
    if (options.warningsOn == 1) {
      ShowWarning(viewer.shell.mainWindow,
                  "Warning!\n\nYou have forced Text mode\nand Quilvane detects a non-Text file.");
      if (doc.warningCancelled == 1) {
        doc.fileLoaded = 0;
        return 0;
      }
    }
    options.forcedText = 1;
    doc.lineBreakText = 1;
    options.textFileType = 1;
    options.hexFileType = 0;
    options.hexDisplay = 0;
  }

  ChooseLineEnds();
  if (options.hexFileType == 1) {
    options.textDisplayLocked = 1;
    options.hexDisplay = 1;
    fileWindow.rowScheme = RowScheme::hexRows;
    doc.hexRowCount = CountLines();
    doc.lineCount = doc.hexRowCount;
  } else {
    // Rows need no index; text needs two bytes a block of it.
    const uint64_t blocks = (static_cast<uint64_t>(size) + kBlockSize - 1) / kBlockSize;
    if (!ReserveLineIndex(blocks)) {
      ShowWarning(viewer.shell.mainWindow, "%s", kBuffersFailed);
      doc.fileLoaded = 0;
      return 0;
    }
    options.textDisplayLocked = 0;
    fileWindow.rowScheme = RowScheme::lines;
    // The first window now, the rest in the background.
    StartCount();
    CountStep(2);
  }
  LoadFirstWindow();
  doc.fileLoaded = 1;
  if (!setAskedFor) ChooseCharacterSet();
  return 1;
}

void SetNextCharacterSet(CharacterSet set) {
  nextSet = set;
}

uint16_t LoadDocument(const char* path) {
  const HWND main = viewer.shell.mainWindow;
  if (main != nullptr) SendMessage(main, QVM_WAITCURSOR, 0, 0);
  if (InitFileBuffers() == 0) {
    if (main != nullptr) SendMessage(main, QVM_ARROWCURSOR, 0, 0);
    ShowWarning(main, "%s", kBuffersFailed);
    return 0;
  }
  const uint16_t result = OpenDocument(path);
  if (main != nullptr) SendMessage(main, QVM_ARROWCURSOR, 0, 0);
  return result;
}
