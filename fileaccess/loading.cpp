// Loading a document: the file buffers, opening and classifying the file, choosing text or
// rows, counting the display lines into the line index. It shows nothing: what happened goes
// back to the caller, which decides what the user sees.
#include "fileaccess/loading.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fileaccess/charsets.h"
#include "fileaccess/classify.h"
#include "fileaccess/compressed.h"
#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/lineends.h"
#include "fileaccess/lineindex.h"
#include "fileaccess/scan.h"
#include "fileaccess/utf8.h"
#include "state/hexrows.h"

namespace {

constexpr size_t kMaxSnapshot = size_t{64} << 20;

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

// The count reads this many blocks at a time into its own buffer.
constexpr uint64_t kCountReadBlocks = 8;

// Rows depend on lengths alone: no read is needed.
LineNumber CountRows(Document& doc) {
  FileWindow& w = doc.window;
  w.documentSize = static_cast<uint64_t>(std::max<int64_t>(doc.fileSize, 0));
  w.blockCount = BlockEntriesFor(w.documentSize);
  w.countDone = 1;
  return LineNumber(static_cast<int64_t>((w.documentSize + kHexRowBytes - 1) / kHexRowBytes));
}

// The lines of the document as far as it is counted: while the count runs, the line in
// progress at the end of the counted bytes is one; at the end, the bytes after the last LF.
LineNumber CountedLines(Document& doc) {
  uint64_t lines = doc.index.total;
  if (doc.window.countDone == 0 || (doc.count.countedBytes > 0 && !doc.count.countedEndsLine))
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
  w.blockCount = BlockEntriesFor(doc.count.countedBytes);
  w.countDone = 1;
  if (doc.decompressed != nullptr) doc.fileSize = static_cast<int64_t>(doc.count.countedBytes);
  PublishCount(doc);
}

// The bytes a document will show as far as they are known when it is loaded: a compressed
// file whose decompressed size is not stated shows what decompressing it gives, whatever that
// comes to.
uint64_t ExpectedSize(Document& doc) {
  if (doc.decompressed != nullptr) {
    const SourceExtent extent = doc.decompressed->Extent();
    if (!extent.final) return INT64_MAX;
    // Reading the first bytes may have decoded a small file whole: its size is known now.
    doc.fileSize = std::max<int64_t>(doc.fileSize, static_cast<int64_t>(extent.known));
  }
  return static_cast<uint64_t>(std::max<int64_t>(doc.fileSize, 0));
}

// A read that would wait: the file has nothing more now, which is no failure.
bool WouldWait(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// Files whose size the system does not know: one that reports 0 bytes but yields some, or
// one that reports more than it holds (a read of its last byte yields nothing). The probe asks
// for 8 bytes: some such files (a process's page map) refuse reads of less than one entry. A
// read that fails tells nothing of the size: that file's reads fail.

bool SizeIsUnknown(HFILE file, int64_t size) {
  uint8_t bytes[8] = {};
  const int64_t probe = size == 0 ? 0 : size - 1;
  if (_llseek(file, probe, SEEK_SET_) < 0) return false;
  const bool gotByte = _lread(file, bytes, sizeof bytes) >= 1;
  const bool failed = !gotByte && GetReadError() != 0;
  _llseek(file, 0, SEEK_SET_);
  if (failed) return false;
  return size == 0 ? gotByte : !gotByte;
}

// The errno of a read of the file's first bytes when it fails: such a file cannot be viewed at
// all (a process's memory, whose first page is never mapped). 0 when it reads, even nothing.
int FirstReadError(HFILE file) {
  uint8_t bytes[8] = {};
  if (_llseek(file, 0, SEEK_SET_) < 0) return 0;
  const bool gotByte = _lread(file, bytes, sizeof bytes) >= 1;
  const int error = gotByte ? 0 : GetReadError();
  _llseek(file, 0, SEEK_SET_);
  return error;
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
  doc.snapshotWaited = false;
  // One that cannot seek is read from where it stands: its start, as it was just opened.
  _llseek(file, 0, SEEK_SET_);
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
    if (got < want && WouldWait(GetReadError())) {
      // Nothing more without waiting for it: the snapshot is what the file had.
      used += got;
      doc.snapshotWaited = true;
      break;
    }
    if (got < want && GetReadError() != 0 && doc.readError == 0) {
      // The snapshot is what could be read.
      doc.readError = GetReadError();
      doc.readErrorAt = used + got;
    }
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
// end now, since rows are counted from the size. The document is what decoding gave.
int64_t DecodeToEnd(Document& doc) {
  uint8_t byte = 0;
  const SourceRead got = doc.decompressed->Read(uint64_t{1} << 62, &byte, 1);
  if (got.status != SourceStatus::end && got.status != SourceStatus::incomplete &&
      doc.failure.status == SourceStatus::ok) {
    doc.failure = got;
  }
  return static_cast<int64_t>(doc.decompressed->Extent().known);
}

}  // namespace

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
  doc.count.countedEndsLine = false;
  doc.count.pausedBytes = 0;
  doc.count.pausedEndsLine = false;
  doc.count.buffer.resize(kCountReadBlocks * kBlockSize);
  doc.index.blocks = 0;
  doc.index.total = 0;
  if (w.documentSize == 0) FinishCount(doc);
}

namespace {

// Counts got bytes of the document read from the count's end on, where want were asked for;
// ends, where not null, holds the line ends of each of their blocks, counted already. Answers
// false once the count has ended (a short read, the document's end, a full index).
bool CountRead(Document& doc, const uint8_t* bytes, size_t got, size_t want, const uint16_t* ends) {
  FileWindow& w = doc.window;
  size_t counted = 0;
  for (size_t at = 0; at < got; at += kBlockSize) {
    const size_t length = std::min<size_t>(kBlockSize, got - at);
    const auto lineEnds =
        ends != nullptr
            ? ends[at / kBlockSize]
            : static_cast<uint16_t>(CountLineEnds(LineEndsOf(doc.characterSet), bytes + at, length,
                                                  doc.count.countedBytes + at));
    if (!AppendBlockCount(doc.index, lineEnds)) {
      break;  // no room for the index to grow: the document ends with what it holds
    }
    counted += length;
  }
  if (counted < got) {
    doc.count.countedBytes += counted;
    if (counted > 0) {
      doc.count.countedEndsLine = EndsWithLineFeed(LineEndsOf(doc.characterSet), bytes, counted);
    }
    w.blockCount = doc.index.blocks;
    FinishCount(doc);
    return false;
  }
  if (got > 0) {
    doc.count.countedEndsLine = EndsWithLineFeed(LineEndsOf(doc.characterSet), bytes, got);
    doc.count.countedBytes += got;
    w.blockCount = doc.index.blocks;
  }
  // A read that ends inside a block, or short of what was asked, ends the document there.
  if (got < want || got % kBlockSize != 0 || doc.count.countedBytes >= w.documentSize) {
    FinishCount(doc);
    return false;
  }
  return true;
}

}  // namespace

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
    if (!CountRead(doc, doc.count.buffer.data(), got, want, nullptr)) return false;
  }
  PublishCount(doc);
  return true;
}

bool CountReadBytes(Document& doc, const uint8_t* bytes, size_t count, const uint16_t* ends) {
  FileWindow& w = doc.window;
  if (w.countDone == 1) return false;
  const auto want =
      static_cast<size_t>(std::min<uint64_t>(count, w.documentSize - doc.count.countedBytes));
  if (!CountRead(doc, bytes, want, want, ends)) return false;
  PublishCount(doc);
  return true;
}

void StopCount(Document& doc) {
  FileWindow& w = doc.window;
  if (w.countDone == 1) return;
  // While the count runs it stands at the end of a whole block: it goes on from there.
  doc.count.pausedBytes = doc.count.countedBytes;
  doc.count.pausedEndsLine = doc.count.countedEndsLine;
  // The document ends with the last whole line counted (a line longer than all that was
  // counted stays as far as it was counted).
  uint64_t end = doc.count.countedBytes;
  while (end > 0) {
    const uint64_t from = end > kBlockSize ? end - kBlockSize : 0;
    const size_t got = ReadDocumentBytes(doc, FileOffset(static_cast<int64_t>(from)),
                                         doc.count.buffer.data(), static_cast<size_t>(end - from));
    const size_t past =
        FindLastLineEnd(LineEndsOf(doc.characterSet), doc.count.buffer.data(), got, from);
    if (past != kNoLineEnd) {
      doc.count.countedBytes = from + past;
      doc.count.countedEndsLine = true;
      break;
    }
    end = from;
  }
  FinishCount(doc);
  w.countStopped = 1;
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

bool ResumeCount(Document& doc) {
  FileWindow& w = doc.window;
  if (w.countDone == 0 || w.countStopped == 0 || doc.count.pausedBytes == 0 ||
      doc.index.blocks * kBlockSize != doc.count.pausedBytes) {
    return false;
  }
  w.documentSize = static_cast<uint64_t>(std::max<int64_t>(doc.fileSize, 0));
  w.countDone = 0;
  w.countStopped = 0;
  doc.count.countedBytes = doc.count.pausedBytes;
  doc.count.countedEndsLine = doc.count.pausedEndsLine;
  doc.count.pausedBytes = 0;
  doc.count.pausedEndsLine = false;
  w.blockCount = doc.index.blocks;
  // The window may have been cut at the stopped end: its blocks are read whole again.
  if (w.buffer != nullptr) {
    if (w.upperBlock >= 1) {
      LoadWindowAt(doc, w.upperBlock);
    } else {
      LoadFirstWindow(doc);
    }
  }
  if (doc.count.countedBytes >= w.documentSize) {
    FinishCount(doc);
  } else {
    PublishCount(doc);
  }
  return true;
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

LineNumber CountLines(Document& doc) {
  FileWindow& w = doc.window;
  if (w.buffer == nullptr) return LineNumber(0);
  if (w.rowScheme == RowScheme::hexRows) return CountRows(doc);
  StartCount(doc);
  CountRest(doc);
  return doc.textLineCount;
}

namespace {

LoadResult Failed(Document& doc, LoadStatus status, int error = 0) {
  doc.fileLoaded = 0;
  return LoadResult{status, error};
}

// The set a text document's lines are counted in, before the count: the one asked for by
// SetNextCharacterSet, else UTF-16 where the first bytes show it. The other sets end their lines
// at the LF byte and are chosen once the first window is in (ChooseCharacterSet). Answers
// whether the set was the one asked for.
bool ChooseLineEnds(Document& doc, const DisplayOptions& options) {
  const bool text = options.hexFileType != 1 && options.forcedText != 1;
  doc.characterSet = CharacterSet::oem;
  const bool asked = text && doc.askedSet.has_value();
  if (asked) {
    doc.characterSet = *doc.askedSet;
  } else if (text) {
    // The classification's sample says it, unless the extension lists decided without one.
    Utf16Sign sign = doc.sampledUtf16.value_or(Utf16Sign::none);
    if (!doc.sampledUtf16.has_value() && doc.window.buffer != nullptr) {
      // What the document shows: a compressed file's bytes decompressed.
      const uint32_t got = SampleBytes(doc, 0, doc.window.buffer, 1000);
      sign = LooksLikeUtf16(doc.window.buffer, got);
    }
    if (sign == Utf16Sign::littleEndian) doc.characterSet = CharacterSet::utf16le;
    if (sign == Utf16Sign::bigEndian) doc.characterSet = CharacterSet::utf16be;
  }
  return asked;
}

// The load after classification: rows or text, the first window, the character set.
LoadResult FinishOpen(Document& doc, DisplayOptions& options, uint16_t& hexDisplay) {
  const bool asked = ChooseLineEnds(doc, options);
  if (options.hexFileType == 1) {
    options.textDisplayLocked = 1;
    hexDisplay = 1;
    doc.window.rowScheme = RowScheme::hexRows;
    if (doc.decompressed != nullptr) {
      // Known already when the first look decoded a small file whole.
      const SourceExtent extent = doc.decompressed->Extent();
      doc.fileSize = extent.final ? static_cast<int64_t>(extent.known) : DecodeToEnd(doc);
    }
    doc.hexRowCount = CountLines(doc);
    doc.lineCount = doc.hexRowCount;
  } else {
    // Rows need no index; text needs two bytes a block of it. A compressed document whose
    // size is not known yet starts with room for a few times the file's size, and its index
    // grows as it is counted.
    const uint64_t expected = doc.decompressed != nullptr && !doc.decompressed->Extent().final
                                  ? static_cast<uint64_t>(doc.rawSize) * 4
                                  : static_cast<uint64_t>(doc.fileSize);
    const uint64_t blocks = (expected + kBlockSize - 1) / kBlockSize;
    if (!ReserveLineIndex(doc.index, blocks)) return Failed(doc, LoadStatus::noMemory);
    options.textDisplayLocked = 0;
    doc.window.rowScheme = RowScheme::lines;
    // The first window now, the rest in the background.
    StartCount(doc);
    CountStep(doc, 2);
  }
  LoadFirstWindow(doc);
  doc.fileLoaded = 1;
  if (!asked) ChooseCharacterSet(doc, options);
  return LoadResult{LoadStatus::loaded};
}

}  // namespace

void SetNextCharacterSet(Document& doc, CharacterSet set) {
  doc.nextSet = set;
}

void TakeNextCharacterSet(Document& doc) {
  // A set asked for goes with this load alone.
  doc.askedSet = doc.nextSet;
  doc.nextSet.reset();
}

void CloseDocumentFile(Document& doc) {
  CloseSources(doc);
  if (doc.fileHandle != HFILE_ERROR) {
    _lclose(doc.fileHandle);
    doc.fileHandle = HFILE_ERROR;
  }
  doc.lineCount = LineNumber(0);
  doc.readError = 0;
  doc.readErrorAt = 0;
  doc.snapshotWaited = false;
  FreeSnapshot(doc);
}

LoadResult LoadOpenedFile(Document& doc, HFILE file, DisplayOptions& options, uint16_t& hexDisplay,
                          const char* path) {
  doc.fileHandle = file;
  if (doc.fileHandle == HFILE_ERROR) return Failed(doc, LoadStatus::notOpened);
  int64_t size = _filelengthi64(doc.fileHandle);
  if (size < 0) return Failed(doc, LoadStatus::notOpened);
  if (size == 0) {
    // One that says it holds nothing is read whole at once, its first bytes too: a pseudo-file
    // may give each byte only once (/proc/kmsg), so no probe may read it before.
    if (!TakeSnapshot(doc, doc.fileHandle)) return Failed(doc, LoadStatus::noMemory);
    if (doc.window.snapshotSize == 0 && !doc.snapshotWaited) {
      // An empty file after all, or one whose first read fails.
      const int error = doc.readError;
      FreeSnapshot(doc);
      doc.readError = 0;
      doc.readErrorAt = 0;
      if (error != 0) return Failed(doc, LoadStatus::unreadable, error);
    }
    size = static_cast<int64_t>(doc.window.snapshotSize);
  } else {
    if (const int error = FirstReadError(doc.fileHandle)) {
      return Failed(doc, LoadStatus::unreadable, error);
    }
    if (SizeIsUnknown(doc.fileHandle, size)) {
      if (!TakeSnapshot(doc, doc.fileHandle)) return Failed(doc, LoadStatus::noMemory);
      size = static_cast<int64_t>(doc.window.snapshotSize);
    }
  }
  // Another file is shown as it is decompressed again.
  if (doc.loadedPath != path) doc.showCompressed = 0;
  doc.loadedPath = path;
  doc.fileSize = OpenSources(doc, size);
  if (doc.window.buffer == nullptr) return Failed(doc, LoadStatus::noMemory);

  doc.lineBreakText = ClassifyContent(doc, options, doc.window.buffer,
                                      ClassifiedName(doc, path).c_str(), &doc.sampledUtf16);
  options.forcedText = 0;
  if (options.autoDetect == 1) {
    options.textFileType = doc.lineBreakText;
    options.hexFileType = doc.lineBreakText == 1 ? 0 : 1;
    hexDisplay = options.hexFileType;
  } else if (doc.lineBreakText != 1 && options.textFileType == 1) {
    // Text forced on a file that is not text: the caller asks first, when warnings are on.
    if (options.warningsOn == 1) return LoadResult{LoadStatus::notText};
    return LoadAsText(doc, options, hexDisplay);
  }
  return FinishOpen(doc, options, hexDisplay);
}

LoadResult LoadAsText(Document& doc, DisplayOptions& options, uint16_t& hexDisplay) {
  options.forcedText = 1;
  doc.lineBreakText = 1;
  options.textFileType = 1;
  options.hexFileType = 0;
  hexDisplay = 0;
  return FinishOpen(doc, options, hexDisplay);
}

LoadResult LoadDocument(Document& doc, DisplayOptions& options, uint16_t& hexDisplay,
                        const char* path) {
  if (InitFileBuffers(doc) == 0) return LoadResult{LoadStatus::noBuffers};
  TakeNextCharacterSet(doc);
  if (path == nullptr || path[0] == '\0') return LoadResult{LoadStatus::notOpened};
  CloseDocumentFile(doc);
  OFSTRUCT info;
  const HFILE file = OpenFile(path, &info, OF_READ | OF_SHARE_DENY_WRITE);
  return LoadOpenedFile(doc, file, options, hexDisplay, path);
}
