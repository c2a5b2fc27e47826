// Loading a document: the file buffers, opening and classifying the file, choosing text or
// rows, counting the display lines into the line index, and the warning box of this path.
#include "fileaccess/loading.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fileaccess/classify.h"
#include "fileaccess/compressed.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/lineindex.h"
#include "fileaccess/scan.h"
#include "fileaccess/utf8.h"
#include "resources/qvdlg.h"
#include "state/hexrows.h"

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

// The count reads this many blocks at a time into its own buffer.
constexpr uint64_t kCountReadBlocks = 8;

// Rows depend on lengths alone: no read is needed.
LineNumber CountRows(Document& doc) {
  FileWindow& w = doc.window;
  w.documentSize = static_cast<uint64_t>(std::max<int64_t>(doc.fileSize, 0));
  w.blockCount = EntriesFor(w.documentSize);
  w.countDone = 1;
  return LineNumber(static_cast<int64_t>((w.documentSize + kHexRowBytes - 1) / kHexRowBytes));
}

// The lines of the document as far as it is counted: while the count runs, the line in
// progress at the end of the counted bytes is one; at the end, the bytes after the last LF.
LineNumber CountedLines(Document& doc) {
  uint64_t lines = doc.index.total;
  if (doc.window.countDone == 0 ||
      (doc.count.countedBytes > 0 && doc.count.lastCountedByte != '\n'))
    ++lines;
  return LineNumber(static_cast<int64_t>(lines));
}

void PublishCount(Document& doc) {
  doc.textLineCount = CountedLines(doc);
  doc.lineCount = doc.textLineCount;
  // A compressed document's size is what its count has decompressed so far.
  if (doc.decompressed != nullptr) {
    doc.fileSize = std::max<int64_t>(doc.fileSize, static_cast<int64_t>(doc.count.countedBytes));
  }
}

// The count has reached its end (the document's end, or a read that came short because the
// file shrank): the document is the bytes counted.
void FinishCount(Document& doc) {
  FileWindow& w = doc.window;
  w.documentSize = doc.count.countedBytes;
  w.blockCount = EntriesFor(doc.count.countedBytes);
  w.countDone = 1;
  if (doc.decompressed != nullptr) doc.fileSize = static_cast<int64_t>(doc.count.countedBytes);
  PublishCount(doc);
}

// The bytes a document will show as far as they are known when it is loaded: a compressed
// file whose decompressed size is not stated shows what decompressing it gives, whatever that
// comes to.
uint64_t ExpectedSize(Document& doc) {
  if (doc.decompressed != nullptr && !doc.decompressed->Extent().final) return INT64_MAX;
  return static_cast<uint64_t>(std::max<int64_t>(doc.fileSize, 0));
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

void FreeSnapshot(Document& doc) {
  FileWindow& w = doc.window;
  Release(&w.snapshotHandle);
  w.snapshot = nullptr;
  w.snapshotSize = 0;
}

// Reads such a file to its end once, up to kMaxSnapshot bytes, into a block that grows by
// doubling; false when no memory could be had.
bool TakeSnapshot(Document& doc, HFILE file) {
  FileWindow& w = doc.window;
  FreeSnapshot(doc);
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

// The decoders go before the file they read.
void CloseSources(Document& doc) {
  doc.decompressed.reset();
  doc.raw.reset();
  doc.source = nullptr;
  doc.compression = Compression::none;
  doc.failure = SourceRead{};
  doc.failureShown = 0;
}

// The open file as the document's source: its own bytes, or for a compressed file (unless its
// own bytes are asked for) what decompressing them gives. Answers the size known now.
int64_t OpenSources(Document& doc, int64_t size) {
  CloseSources(doc);
  doc.rawSize = size;
  doc.raw = std::make_unique<FileSource>(doc.fileHandle);
  doc.source = doc.raw.get();
  if (doc.window.snapshot != nullptr) return size;
  uint8_t magic[6] = {};
  doc.compression = DetectCompression(magic, doc.raw->Read(0, magic, sizeof magic).bytes);
  if (doc.compression == Compression::none || doc.showCompressed == 1) return size;
  doc.decompressed = std::make_unique<CompressedSource>(*doc.raw, doc.compression);
  doc.source = doc.decompressed.get();
  const SourceExtent extent = doc.decompressed->Extent();
  if (doc.decompressed->failure().status != SourceStatus::ok) {
    doc.failure = doc.decompressed->failure();
  }
  return extent.final ? static_cast<int64_t>(extent.known) : 0;
}

// The name the decompressed file would have (notes.txt for notes.txt.gz), for the extension
// lists; the path itself for any other file.
std::string ClassifiedName(const Document& doc, const char* path) {
  std::string name = path;
  if (doc.decompressed == nullptr) return name;
  const size_t dot = name.rfind('.');
  const size_t slash = name.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  std::string suffix = name.substr(dot + 1);
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (suffix == "gz" || suffix == "xz" || suffix == "zst" || suffix == "z") {
    name.resize(dot);
  } else if (suffix == "tgz" || suffix == "txz") {
    name.replace(dot + 1, std::string::npos, "tar");
  }
  return name;
}

// A compressed document shown as rows whose decompressed size is not stated: decoded to its
// end now (rows are counted from the size), with the wait cursor; Esc stops it, and the
// document is then what was decoded.
int64_t DecodeToEnd(Document& doc, HWND owner) {
  std::vector<MSG> kept;
  if (owner != nullptr) {
    doc.decompressed->SetProgress([&](uint64_t) { return !EscapePressed(owner, &kept); });
  }
  uint8_t byte = 0;
  const SourceRead got = doc.decompressed->Read(uint64_t{1} << 62, &byte, 1);
  doc.decompressed->SetProgress(nullptr);
  for (const MSG& msg : kept) PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  if (got.status != SourceStatus::end && got.status != SourceStatus::incomplete &&
      got.status != SourceStatus::cancelled && doc.failure.status == SourceStatus::ok) {
    doc.failure = got;
  }
  if (got.status == SourceStatus::cancelled) doc.window.countStopped = 1;
  return static_cast<int64_t>(doc.decompressed->Extent().known);
}

}  // namespace

void ShowWarning(HWND owner, Document& doc, const char* format, ...) {
  char text[kWarningSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  doc.warningCancelled = 0;
  if (MessageBox(owner, text, kCaption, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL) {
    doc.warningCancelled = 1;
  }
}

uint16_t InitFileBuffers(Document& doc) {
  FileWindow& w = doc.window;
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
  ResetFileWindow(doc);
  return 1;
}

void FreeFileBuffers(Document& doc) {
  FileWindow& w = doc.window;
  Release(&w.lineTableHandle);
  Release(&w.bufferHandle);
  FreeLineIndex(doc.index);
  FreeSnapshot(doc);
  w.LineTable = nullptr;
  w.buffer = nullptr;
  w.upperHalf = nullptr;
  w.dataEnd = nullptr;
  w.blockCount = 0;
  w.lineEntries = 0;
  CloseSources(doc);
  if (doc.fileHandle != HFILE_ERROR) {
    _lclose(doc.fileHandle);
    doc.fileHandle = HFILE_ERROR;
  }
}

void StartCount(Document& doc) {
  FileWindow& w = doc.window;
  w.documentSize = ExpectedSize(doc);
  w.blockCount = 0;
  w.countDone = 0;
  w.countStopped = 0;
  ++doc.count.generation;
  doc.count.countedBytes = 0;
  doc.count.lastCountedByte = -1;
  doc.count.buffer.resize(kCountReadBlocks * kBlockSize);
  doc.index.blocks = 0;
  doc.index.total = 0;
  if (w.documentSize == 0) FinishCount(doc);
}

bool CountStep(Document& doc, uint64_t blocks) {
  FileWindow& w = doc.window;
  if (w.countDone == 1) return false;
  for (uint64_t i = 0; i < blocks; i += kCountReadBlocks) {
    // Several blocks a read, each counted on its own.
    const uint64_t most = std::min<uint64_t>(blocks - i, kCountReadBlocks) * kBlockSize;
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(most, w.documentSize - doc.count.countedBytes));
    const size_t got =
        want == 0 ? 0
                  : ReadDocumentBytes(doc, FileOffset(static_cast<int64_t>(doc.count.countedBytes)),
                                      doc.count.buffer.data(), want);
    size_t counted = 0;
    for (size_t at = 0; at < got; at += kBlockSize) {
      const size_t length = std::min<size_t>(kBlockSize, got - at);
      if (!AppendBlockCount(doc.index, static_cast<uint16_t>(
                                           CountLineFeeds(doc.count.buffer.data() + at, length)))) {
        break;  // no room for the index to grow: the document ends with what it holds
      }
      counted += length;
    }
    if (counted < got) {
      doc.count.countedBytes += counted;
      if (counted > 0) doc.count.lastCountedByte = doc.count.buffer.data()[counted - 1];
      w.blockCount = doc.index.blocks;
      FinishCount(doc);
      return false;
    }
    if (got > 0) {
      doc.count.lastCountedByte = doc.count.buffer.data()[got - 1];
      doc.count.countedBytes += got;
      w.blockCount = doc.index.blocks;
    }
    // A read that ends inside a block, or short of what was asked, ends the document there.
    if (got < want || got % kBlockSize != 0 || doc.count.countedBytes >= w.documentSize) {
      FinishCount(doc);
      return false;
    }
  }
  PublishCount(doc);
  return true;
}

void StopCount(Document& doc) {
  FileWindow& w = doc.window;
  if (w.countDone == 1) return;
  // The document ends with the last whole line counted (a line longer than all that was
  // counted stays as far as it was counted).
  uint64_t end = doc.count.countedBytes;
  while (end > 0) {
    const uint64_t from = end > kBlockSize ? end - kBlockSize : 0;
    const size_t got = ReadDocumentBytes(doc, FileOffset(static_cast<int64_t>(from)),
                                         doc.count.buffer.data(), static_cast<size_t>(end - from));
    const void* lf = got > 0 ? memrchr(doc.count.buffer.data(), '\n', got) : nullptr;
    if (lf != nullptr) {
      doc.count.countedBytes =
          from + static_cast<uint64_t>(static_cast<const uint8_t*>(lf) - doc.count.buffer.data()) +
          1;
      doc.count.lastCountedByte = '\n';
      break;
    }
    end = from;
  }
  FinishCount(doc);
  // The window holds nothing past the document's new end.
  const uint64_t held = w.bufferFileOffset + static_cast<uint64_t>(w.dataEnd - w.buffer);
  if (w.buffer != nullptr && held > w.documentSize) {
    if (w.bufferFileOffset >= w.documentSize) {
      LoadFirstWindow(doc);
    } else {
      w.dataEnd = w.buffer + (w.documentSize - w.bufferFileOffset);
      IndexWindow(doc);
    }
  }
}

void CountRest(Document& doc) {
  while (CountStep(doc, UINT64_MAX)) {
  }
}

int CountPercent(Document& doc) {
  const uint64_t size = doc.window.documentSize;
  if (doc.window.countDone == 1 || size == 0) return 100;
  if (doc.decompressed != nullptr && size == INT64_MAX) {
    // How far into the compressed file decoding has come.
    if (doc.rawSize <= 0) return 0;
    const uint64_t done = doc.decompressed->CompressedFrontier();
    return static_cast<int>(
        std::min<uint64_t>(done * 100 / static_cast<uint64_t>(doc.rawSize), 99));
  }
  return static_cast<int>(doc.count.countedBytes * 100 / size);
}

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

uint16_t CountToEnd(HWND window, Document& doc) {
  if (doc.window.countDone == 1) return 1;
  if (window == nullptr) {
    CountRest(doc);
    return 1;
  }
  SendMessage(window, QVM_WAITCURSOR, 0, 0);
  std::vector<MSG> kept;
  bool stopped = false;
  while (CountStep(doc, kCountStepBlocks)) {
    SendMessage(window, QVM_COUNTPROGRESS, 0, 0);
    if (EscapePressed(window, &kept)) {
      stopped = true;
      StopCount(doc);
      break;
    }
  }
  if (stopped) doc.window.countStopped = 1;
  SendMessage(window, QVM_COUNTPROGRESS, 0, 0);
  SendMessage(window, QVM_ARROWCURSOR, 0, 0);
  for (const MSG& msg : kept) PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  return stopped ? 0 : 1;
}

LineNumber CountLines(Document& doc) {
  FileWindow& w = doc.window;
  if (w.buffer == nullptr) return LineNumber(0);
  if (w.rowScheme == RowScheme::hexRows) return CountRows(doc);
  StartCount(doc);
  CountRest(doc);
  return doc.textLineCount;
}

uint16_t OpenDocument(Document& doc, DisplayOptions& options, uint16_t& hexDisplay, HWND owner,
                      const char* path) {
  if (path == nullptr || path[0] == '\0') return 0;
  // Another file is shown as it is decompressed again.
  if (doc.loadedPath != path) doc.showCompressed = 0;
  CloseSources(doc);
  if (doc.fileHandle != HFILE_ERROR) {
    _lclose(doc.fileHandle);
    doc.fileHandle = HFILE_ERROR;
  }
  doc.lineCount = LineNumber(0);
  FreeSnapshot(doc);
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
    if (!TakeSnapshot(doc, doc.fileHandle)) {
      ShowWarning(owner, doc, "%s", kBuffersFailed);
      doc.fileLoaded = 0;
      return 0;
    }
    size = static_cast<int64_t>(doc.window.snapshotSize);
  }
  size = OpenSources(doc, size);
  doc.fileSize = size;
  if (doc.window.buffer == nullptr) {
    ShowWarning(owner, doc, "%s", kBuffersFailed);
    doc.fileLoaded = 0;
    return 0;
  }

  doc.lineBreakText =
      ClassifyContent(doc, options, doc.window.buffer, ClassifiedName(doc, path).c_str());
  options.forcedText = 0;
  if (options.autoDetect == 1) {
    options.textFileType = doc.lineBreakText;
    options.hexFileType = doc.lineBreakText == 1 ? 0 : 1;
    hexDisplay = options.hexFileType;
  } else if (doc.lineBreakText != 1 && options.textFileType == 1) {
    if (options.warningsOn == 1) {
      ShowWarning(owner, doc,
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
    hexDisplay = 0;
  }

  if (options.hexFileType == 1) {
    options.textDisplayLocked = 1;
    hexDisplay = 1;
    doc.window.rowScheme = RowScheme::hexRows;
    if (doc.decompressed != nullptr && !doc.decompressed->Extent().final) {
      doc.fileSize = DecodeToEnd(doc, owner);
    }
    doc.hexRowCount = CountLines(doc);
    doc.lineCount = doc.hexRowCount;
  } else {
    // Rows need no index; text needs two bytes a block of it. A compressed document whose
    // size is not known yet starts with room for a few times the file's size, and its index
    // grows as it is counted.
    const uint64_t expected = doc.decompressed != nullptr && !doc.decompressed->Extent().final
                                  ? static_cast<uint64_t>(doc.rawSize) * 4
                                  : static_cast<uint64_t>(size);
    const uint64_t blocks = (expected + kBlockSize - 1) / kBlockSize;
    if (!ReserveLineIndex(doc.index, blocks)) {
      ShowWarning(owner, doc, "%s", kBuffersFailed);
      doc.fileLoaded = 0;
      return 0;
    }
    options.textDisplayLocked = 0;
    doc.window.rowScheme = RowScheme::lines;
    // The first window now, the rest in the background.
    StartCount(doc);
    CountStep(doc, 2);
  }
  LoadFirstWindow(doc);
  doc.fileLoaded = 1;
  doc.loadedPath = path;
  ChooseCharacterSet(doc, options);
  return 1;
}

uint16_t LoadDocument(Document& doc, DisplayOptions& options, uint16_t& hexDisplay, HWND main,
                      const char* path) {
  if (main != nullptr) SendMessage(main, QVM_WAITCURSOR, 0, 0);
  if (InitFileBuffers(doc) == 0) {
    if (main != nullptr) SendMessage(main, QVM_ARROWCURSOR, 0, 0);
    ShowWarning(main, doc, "%s", kBuffersFailed);
    return 0;
  }
  const uint16_t result = OpenDocument(doc, options, hexDisplay, main, path);
  if (main != nullptr) SendMessage(main, QVM_ARROWCURSOR, 0, 0);
  return result;
}
