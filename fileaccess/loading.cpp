// Loading a document: the file buffers, opening and classifying the file, choosing text or
// rows, counting the display lines into BlockTable, and the warning box of this path.
#include "fileaccess/loading.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fileaccess/classify.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/scan.h"
#include "resources/qvdlg.h"
#include "state/hexrows.h"
#include "state/viewer.h"

namespace {

constexpr uint32_t kInitialBlockEntries = 200;
constexpr size_t kWarningSize = 250;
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

// BlockTable entries CountLines writes for a document of size bytes: two per 32 KB read, the
// second only when that read passed 16 KB, and one for the final (possibly empty) read.
uint32_t EntriesFor(uint64_t size) {
  const uint64_t reads = size / kWindowSize;
  const uint64_t rest = size % kWindowSize;
  return static_cast<uint32_t>(2 * reads + (rest <= kBlockSize ? 1 : 2));
}

// Room in BlockTable for a file of size bytes: one entry per block and one more.
bool EnsureBlockTable(uint64_t size) {
  FileWindow& w = fileWindow;
  const uint64_t needed = (size + kBlockSize - 1) / kBlockSize + 1;
  if (needed > UINT32_MAX / 2) return false;
  if (w.BlockTable != nullptr && w.blockTableSize >= needed) return true;
  HGLOBAL handle = nullptr;
  void* memory = nullptr;
  if (!AllocLocked(static_cast<size_t>(needed) * sizeof(uint16_t), &handle, &memory)) return false;
  Release(&w.blockTableHandle);
  w.blockTableHandle = handle;
  w.BlockTable = static_cast<uint16_t*>(memory);
  w.blockTableSize = static_cast<uint32_t>(needed);
  std::fill_n(w.BlockTable, w.blockTableSize, uint16_t{0});
  return true;
}

uint16_t Capped(uint64_t count) {
  return static_cast<uint16_t>(std::min<uint64_t>(count, kMaxLines));
}

// Rows depend on lengths alone: no read is needed.
uint16_t CountRows() {
  FileWindow& w = fileWindow;
  const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(viewer.document.fileSize, 0));
  const uint64_t rowsShown = uint64_t{kMaxLines} * kHexRowBytes;
  w.documentSize = std::min(size, rowsShown);
  w.linesCut = size > rowsShown ? 1 : 0;
  w.blockCount = std::min(EntriesFor(w.documentSize), w.blockTableSize);
  for (uint32_t k = 0; k < w.blockCount; ++k) {
    const uint64_t end = std::min<uint64_t>(uint64_t{k + 1} * kBlockSize, w.documentSize);
    w.BlockTable[k] = Capped((end + kHexRowBytes - 1) / kHexRowBytes);
  }
  return Capped((w.documentSize + kHexRowBytes - 1) / kHexRowBytes);
}

// Counts the LF bytes of one half; when the 65535th falls inside it, answers its offset in
// *cut (counted from bytes) and stops there.
uint32_t CountHalf(const uint8_t* bytes, uint32_t length, uint32_t total, int64_t* cut) {
  const uint32_t found = static_cast<uint32_t>(CountLineFeeds(bytes, length));
  if (total + found < kMaxLines) return total + found;
  uint32_t wanted = kMaxLines - total;
  const uint8_t* p = bytes;
  const uint8_t* end = bytes + length;
  // Whole pieces by the vector count first: one memchr per LF is slow where lines are short.
  constexpr ptrdiff_t kPiece = 256;
  while (end - p > kPiece) {
    const auto inPiece = static_cast<uint32_t>(CountLineFeeds(p, kPiece));
    if (inPiece >= wanted) break;
    wanted -= inPiece;
    p += kPiece;
  }
  for (;;) {
    p = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (p == nullptr) return kMaxLines;  // cannot happen: the count saw them
    if (--wanted == 0) break;
    ++p;
  }
  *cut = p - bytes;
  return kMaxLines;
}

uint16_t CountTextLines() {
  FileWindow& w = fileWindow;
  const HFILE file = viewer.document.fileHandle;
  const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(viewer.document.fileSize, 0));
  uint64_t offset = 0;
  uint32_t total = 0;
  uint32_t k = 0;
  int lastByte = -1;
  int64_t cut = -1;
  bool readable = _llseek(file, 0, SEEK_SET_) == 0;
  auto put = [&](uint32_t count) {
    if (k < w.blockTableSize) w.BlockTable[k++] = static_cast<uint16_t>(count);
  };
  uint32_t n;
  do {
    // Never past the size taken at open: a file that grows meanwhile keeps its table.
    const uint64_t left = size - offset;
    const uint32_t want = left < kWindowSize ? static_cast<uint32_t>(left) : kWindowSize;
    n = readable && want > 0 ? std::min(_lread(file, w.buffer, want), want) : 0;
    if (n > 0) lastByte = w.buffer[n - 1];
    int64_t at = -1;
    total = CountHalf(w.buffer, std::min(n, kBlockSize), total, &at);
    if (at >= 0) cut = static_cast<int64_t>(offset) + at;
    put(total);
    if (cut < 0 && n > kBlockSize) {
      total = CountHalf(w.buffer + kBlockSize, n - kBlockSize, total, &at);
      if (at >= 0) cut = static_cast<int64_t>(offset + kBlockSize) + at;
      put(total);
    }
    offset += n;
  } while (n == kWindowSize && cut < 0);

  if (cut >= 0) {
    // The document ends with the 65535th LF; whatever follows is left out.
    w.documentSize = static_cast<uint64_t>(cut) + 1;
    w.linesCut = w.documentSize < size ? 1 : 0;
    const uint32_t entries = std::min(EntriesFor(w.documentSize), w.blockTableSize);
    for (; k < entries; ++k) w.BlockTable[k] = kMaxLines;
    w.blockCount = k;
    return kMaxLines;
  }
  w.documentSize = offset;
  w.linesCut = 0;
  w.blockCount = k;
  // The bytes after the last LF form a last line.
  if (offset > 0 && lastByte != '\n') ++total;
  return static_cast<uint16_t>(total);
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
  if (w.blockTableHandle == nullptr) {
    if (!AllocLocked(kInitialBlockEntries * sizeof(uint16_t), &w.blockTableHandle, &memory)) {
      return 0;
    }
    w.BlockTable = static_cast<uint16_t*>(memory);
    w.blockTableSize = kInitialBlockEntries;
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
  Release(&w.blockTableHandle);
  Release(&w.bufferHandle);
  w.LineTable = nullptr;
  w.BlockTable = nullptr;
  w.blockTableSize = 0;
  w.buffer = nullptr;
  w.upperHalf = nullptr;
  w.dataEnd = nullptr;
  w.blockCount = 0;
  if (viewer.document.fileHandle != HFILE_ERROR) {
    _lclose(viewer.document.fileHandle);
    viewer.document.fileHandle = HFILE_ERROR;
  }
}

uint16_t CountLines() {
  FileWindow& w = fileWindow;
  if (w.buffer == nullptr || w.BlockTable == nullptr) return 0;
  return w.rowScheme == RowScheme::hexRows ? CountRows() : CountTextLines();
}

uint16_t OpenDocument(const char* path) {
  DocumentState& doc = viewer.document;
  DisplayOptions& options = viewer.options;
  if (path == nullptr || path[0] == '\0') return 0;
  if (doc.fileHandle != HFILE_ERROR) {
    _lclose(doc.fileHandle);
    doc.fileHandle = HFILE_ERROR;
  }
  doc.lineCount = 0;
  OFSTRUCT info;
  doc.fileHandle = OpenFile(path, &info, OF_READ | OF_SHARE_DENY_WRITE | OF_CANCEL | OF_PROMPT);
  if (doc.fileHandle == HFILE_ERROR) {
    doc.fileLoaded = 0;
    return 0;
  }
  const int64_t size = _filelengthi64(doc.fileHandle);
  if (size < 0) {
    doc.fileLoaded = 0;
    return 0;
  }
  doc.fileSize = size;
  if (fileWindow.buffer == nullptr || !EnsureBlockTable(static_cast<uint64_t>(size))) {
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

  if (options.hexFileType == 1) {
    options.textDisplayLocked = 1;
    options.hexDisplay = 1;
    fileWindow.rowScheme = RowScheme::hexRows;
    CountLines();
    doc.hexRowCount = Capped((static_cast<uint64_t>(size) + kHexRowBytes - 1) / kHexRowBytes);
    doc.lineCount = doc.hexRowCount;
  } else {
    options.textDisplayLocked = 0;
    fileWindow.rowScheme = RowScheme::lines;
    doc.textLineCount = CountLines();
    doc.lineCount = doc.textLineCount;
  }
  LoadFirstWindow();
  doc.fileLoaded = 1;
  return 1;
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
  if (result == 1 && fileWindow.linesCut == 1) {
    MessageBox(main, "Only the first 65535 lines of this file are shown.", kCaption,
               MB_OK | MB_ICONEXCLAMATION);
  }
  return result;
}
