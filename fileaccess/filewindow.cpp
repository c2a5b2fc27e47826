// The sliding file window: two consecutive 16 KB blocks of the file in one 32 KB buffer, the
// LineTable of line starts for the bytes in the buffer, and the moves between blocks. Every
// read is bounded by the document's size and by the buffer, so a file that changes while it is
// open gives short reads, never reads outside the buffer or the tables.
#include "fileaccess/filewindow.h"

#include <algorithm>
#include <cstring>

#include "fileaccess/charsets.h"
#include "fileaccess/document.h"
#include "fileaccess/lineends.h"
#include "fileaccess/lineindex.h"
#include "fileaccess/scan.h"
#include "fileaccess/utf8.h"
#include "state/hexrows.h"

namespace {

bool HaveBuffers(const Document& doc) {
  return doc.window.buffer != nullptr && doc.window.LineTable != nullptr;
}

uint32_t DataLength(const Document& doc) {
  return static_cast<uint32_t>(doc.window.dataEnd - doc.window.buffer);
}

// The last block that holds bytes of the document.
uint64_t LastDataBlock(const Document& doc) {
  const uint64_t size = doc.window.documentSize;
  return size == 0 ? 0 : (size - 1) / kBlockSize;
}

// The highest upper block a window may have: while the count runs, the blocks before its
// lower half must be counted, so that its firstLine is known.
uint64_t HighestUpperBlock(const Document& doc) {
  if (doc.window.rowScheme == RowScheme::hexRows || doc.window.countDone == 1) return UINT64_MAX;
  return doc.index.blocks + 1;
}

void NoteReadError(Document& doc, uint64_t at, int error) {
  if (doc.readError != 0) return;  // the first one is what the user is told
  doc.readError = error;
  doc.readErrorAt = at;
  // Rows need no count: the document ends where the file could not be read.
  FileWindow& w = doc.window;
  if (w.rowScheme == RowScheme::hexRows && at < w.documentSize) {
    w.documentSize = at;
    w.blockCount = BlockEntriesFor(at);
    doc.hexRowCount = doc.lineCount = LineNumber(static_cast<int64_t>((at + 15) / 16));
  }
}

// Up to count bytes of the file from at on, never past the document; the reads of the window
// itself and ReadDocumentBytes' reads of what the window does not hold.
size_t ReadFromFile(Document& doc, uint64_t at, uint8_t* dest, size_t count) {
  const uint64_t size = doc.window.documentSize;
  if (at >= size || count == 0) return 0;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(count, size - at));
  if (doc.window.snapshot != nullptr) {
    if (at >= doc.window.snapshotSize) return 0;
    const auto got = static_cast<size_t>(std::min<uint64_t>(want, doc.window.snapshotSize - at));
    std::memcpy(dest, doc.window.snapshot + at, got);
    return got;
  }
  FileSource plain(doc.fileHandle);
  ByteSource& source = doc.source != nullptr ? *doc.source : plain;
  const SourceRead got = source.Read(at, dest, want);
  if (got.status == SourceStatus::readFailed && doc.decompressed == nullptr) {
    // A read that failed: the file's own bytes end there.
    NoteReadError(doc, got.at, got.error);
  } else if (got.status != SourceStatus::ok && got.status != SourceStatus::end &&
             got.status != SourceStatus::incomplete && got.status != SourceStatus::cancelled &&
             doc.failure.status == SourceStatus::ok) {
    // Decompressing failed (damaged data, a read of the file): the document ends before it,
    // and the first failure is kept for the shell to tell.
    doc.failure = got;
  }
  return got.bytes;
}

// Reads block k of the file into dest, at most 16384 bytes and never past the document.
uint32_t ReadBlock(Document& doc, uint64_t k, uint8_t* dest) {
  return static_cast<uint32_t>(ReadFromFile(doc, k * kBlockSize, dest, kBlockSize));
}

void SetPlace(Document& doc, uint64_t upper) {
  doc.window.upperBlock = upper;
  doc.window.bufferFileOffset = upper >= 1 ? (upper - 1) * kBlockSize : 0;
  doc.window.firstLine =
      LineNumber(upper >= 2 ? static_cast<int64_t>(LinesThroughBlock(doc, upper - 2)) : 0);
}

// Loads blocks upper - 1 and upper directly (upper >= 1). A short lower block ends the data
// there, so the bytes in the buffer are always one run of the file.
void LoadPair(Document& doc, uint64_t upper) {
  FileWindow& w = doc.window;
  upper = std::min(upper, HighestUpperBlock(doc));
  w.upperHalf = w.buffer + kBlockSize;
  const uint32_t lower = ReadBlock(doc, upper - 1, w.buffer);
  if (lower < kBlockSize) {
    w.dataEnd = w.buffer + lower;
  } else {
    w.dataEnd = w.upperHalf + ReadBlock(doc, upper, w.upperHalf);
  }
  SetPlace(doc, upper);
  IndexWindow(doc);
}

bool InWindow(const Document& doc, LineNumber line) {
  return line >= doc.window.firstLine && line - doc.window.firstLine < doc.window.lineEntries;
}

uint32_t EntryOf(const Document& doc, LineNumber line) {
  return static_cast<uint32_t>(line - doc.window.firstLine);
}

// Whether text line `line`, the window's first line, began before the window: its first byte
// lies in an earlier block, so the window shows it only from the block boundary on.
bool StartsBeforeWindow(Document& doc, LineNumber line) {
  const FileWindow& w = doc.window;
  if (w.rowScheme != RowScheme::lines || line != w.firstLine || w.bufferFileOffset == 0) {
    return false;
  }
  const LineEnds ends = LineEndsOf(doc.characterSet);
  const size_t feed = LineFeedBytes(ends);
  uint8_t before[2] = {'\n', 0};
  if (w.bufferFileOffset < feed ||
      ReadDocumentBytes(doc, FileOffset(static_cast<int64_t>(w.bufferFileOffset - feed)), before,
                        feed) != feed) {
    return false;
  }
  return !EndsWithLineFeed(ends, before, feed);
}

// Whether a forward slide would push the start of text line `line` out of the window: it lies
// in the lower half, which the slide drops.
bool SlideWouldCut(Document& doc, LineNumber line) {
  const FileWindow& w = doc.window;
  return w.rowScheme == RowScheme::lines && w.upperBlock >= 1 && InWindow(doc, line) &&
         w.buffer + w.LineTable[EntryOf(doc, line)] < w.upperHalf;
}

}  // namespace

uint64_t BlockEntriesFor(uint64_t size) {
  const uint64_t reads = size / kWindowSize;
  const uint64_t rest = size % kWindowSize;
  return 2 * reads + (rest <= kBlockSize ? 1 : 2);
}

void ResetFileWindow(Document& doc) {
  FileWindow& w = doc.window;
  w.upperBlock = 0;
  w.blockCount = 0;
  w.firstLine = LineNumber(0);
  w.bufferFileOffset = 0;
  w.lineBufferOffset = 0;
  w.documentSize = 0;
  w.countDone = 1;
  if (w.buffer != nullptr) {
    w.upperHalf = w.buffer + kBlockSize;
    w.dataEnd = w.buffer;
  }
  if (w.LineTable != nullptr) std::fill_n(w.LineTable, kLineTableEntries, kLineTableEnd);
  w.lineEntries = 0;
  doc.window.scrollDirection = 1;
}

void IndexWindow(Document& doc) {
  FileWindow& w = doc.window;
  if (!HaveBuffers(doc)) return;
  const uint32_t length = DataLength(doc);
  uint32_t j = 1;
  w.LineTable[0] = 0;
  if (w.rowScheme == RowScheme::lines) {
    // At most one start per byte: with entry 0 and the marker the table always has room.
    j += static_cast<uint32_t>(ListLineEnds(LineEndsOf(doc.characterSet), w.buffer, w.buffer,
                                            length, w.bufferFileOffset, w.LineTable + 1));
  } else {
    for (uint32_t offset = kHexRowBytes; offset < length + kHexRowBytes; offset += kHexRowBytes) {
      w.LineTable[j++] = static_cast<uint16_t>(offset);
    }
  }
  w.LineTable[j] = kLineTableEnd;
  w.lineEntries = j;
}

uint16_t LoadFirstWindow(Document& doc) {
  FileWindow& w = doc.window;
  if (!HaveBuffers(doc)) return 0;
  w.upperHalf = w.buffer + kBlockSize;
  SetPlace(doc, 0);
  const uint32_t lower = ReadBlock(doc, 0, w.buffer);
  if (lower == 0) {
    w.dataEnd = w.buffer;
    w.LineTable[0] = kLineTableEnd;
    w.lineEntries = 0;
    return 0;
  }
  w.dataEnd = w.buffer + lower;
  if (lower == kBlockSize) {
    const uint32_t upper = ReadBlock(doc, 1, w.upperHalf);
    if (upper > 0) {
      w.upperBlock = 1;
      w.dataEnd = w.upperHalf + upper;
    }
  }
  IndexWindow(doc);
  return 1;
}

int64_t SlideForward(Document& doc) {
  FileWindow& w = doc.window;
  if (!HaveBuffers(doc)) return -1;
  const uint64_t next = w.upperBlock + 1;
  if (next * kBlockSize >= w.documentSize || next > HighestUpperBlock(doc)) return -1;
  // The new lower half is block next - 1: the old upper half, or with upperBlock 0 the lower
  // half already in place. Read it again whenever it is not whole in the buffer.
  const bool full =
      w.upperBlock == 0 ? DataLength(doc) >= kBlockSize : DataLength(doc) == kWindowSize;
  uint32_t lower = kBlockSize;
  if (w.upperBlock == 0) {
    if (!full) lower = ReadBlock(doc, 0, w.buffer);
  } else if (full) {
    std::memmove(w.buffer, w.upperHalf, kBlockSize);
  } else {
    lower = ReadBlock(doc, next - 1, w.buffer);
  }
  uint32_t upper = 0;
  if (lower < kBlockSize) {
    w.dataEnd = w.buffer + lower;
  } else {
    upper = ReadBlock(doc, next, w.upperHalf);
    w.dataEnd = w.upperHalf + upper;
  }
  SetPlace(doc, next);
  IndexWindow(doc);
  return upper == 0 ? -1 : static_cast<int64_t>(next);
}

void SlideBackward(Document& doc) {
  FileWindow& w = doc.window;
  if (!HaveBuffers(doc) || w.upperBlock < 2) return;
  const uint64_t upperBlock = w.upperBlock - 1;
  // The old lower half becomes the upper half; it is whole unless the file changed.
  uint32_t upper = kBlockSize;
  if (DataLength(doc) >= kBlockSize) {
    std::memmove(w.upperHalf, w.buffer, kBlockSize);
  } else {
    upper = ReadBlock(doc, upperBlock, w.upperHalf);
  }
  const uint32_t lower = ReadBlock(doc, upperBlock - 1, w.buffer);
  w.dataEnd = lower < kBlockSize ? w.buffer + lower : w.upperHalf + upper;
  SetPlace(doc, upperBlock);
  IndexWindow(doc);
}

void LoadWindowAt(Document& doc, uint64_t upperBlock) {
  if (!HaveBuffers(doc) || upperBlock == 0) return;
  LoadPair(doc, upperBlock);
}

uint64_t LinesThroughBlock(const Document& doc, uint64_t k) {
  const FileWindow& w = doc.window;
  if (w.blockCount == 0) return 0;
  k = std::min(k, w.blockCount - 1);
  if (w.rowScheme == RowScheme::hexRows) {
    return (std::min((k + 1) * kBlockSize, w.documentSize) + 15) / 16;
  }
  return LineFeedsBefore(doc.index, k + 1);
}

uint64_t BlockOfLineStart(const Document& doc, LineNumber line) {
  const FileWindow& w = doc.window;
  if (w.blockCount == 0) return 0;
  const uint64_t last = w.blockCount - 1;
  if (line <= LineNumber(0)) return 0;
  const auto n = static_cast<uint64_t>(line.get());
  if (n > LinesThroughBlock(doc, last)) return last;
  if (w.rowScheme == RowScheme::hexRows) {
    // The first block through which n rows have begun.
    const uint64_t rowsPerBlock = kBlockSize / 16;
    return std::min((n + rowsPerBlock - 1) / rowsPerBlock - 1, last);
  }
  return std::min(BlockOfLineFeed(doc.index, n), last);
}

uint16_t PositionWindow(Document& doc, LineNumber line) {
  FileWindow& w = doc.window;
  if (!HaveBuffers(doc) || w.blockCount == 0) return 1;
  if (line == LineNumber(0) && w.upperBlock > 2) {
    LoadFirstWindow(doc);
    doc.window.scrollDirection = 1;
    return 1;
  }
  if (w.countDone == 1 && w.blockCount > 2 &&
      line > LineNumber(static_cast<int64_t>(LinesThroughBlock(doc, w.blockCount - 2)))) {
    if (w.upperBlock != w.blockCount - 1) LoadPair(doc, w.blockCount - 1);
    return 1;
  }
  const uint64_t target = BlockOfLineStart(doc, line);
  if (target > w.upperBlock && target > 1) {
    // Slides would stop at the last block that has data.
    const uint64_t reach = std::max(std::min(target, LastDataBlock(doc)), w.upperBlock);
    if (reach == w.upperBlock + 1) {
      SlideForward(doc);
    } else if (reach > w.upperBlock) {
      LoadPair(doc, reach);
    }
  } else if (w.upperBlock > 1 && (line < w.firstLine || StartsBeforeWindow(doc, line))) {
    // Back to the block where the line begins, so it is shown from its first byte.
    const uint64_t reach = target + 1;
    if (reach == w.upperBlock - 1) {
      SlideBackward(doc);
    } else {
      LoadPair(doc, reach);
    }
  }
  return 1;
}

uint8_t* FetchLine(Document& doc, LineNumber line, int32_t* length, int direction,
                   uint16_t pageLines) {
  FileWindow& w = doc.window;
  int32_t ignored = 0;
  if (length == nullptr) length = &ignored;
  *length = 0;
  if (!HaveBuffers(doc)) return w.dataEnd;
  const LineNumber lineCount = doc.lineCount;
  if (line >= lineCount || line < LineNumber(0)) return w.dataEnd;

  if (direction == 1) {
    const LineNumber reached(static_cast<int64_t>(LinesThroughBlock(doc, w.upperBlock)));
    if (line + pageLines > reached && reached < lineCount && !SlideWouldCut(doc, line)) {
      SlideForward(doc);
    }
  } else if (w.upperBlock > 1 && line < w.firstLine) {
    SlideBackward(doc);
  }
  if (!InWindow(doc, line)) PositionWindow(doc, line);
  if (!InWindow(doc, line)) return w.dataEnd;

  uint8_t* start = w.buffer + w.LineTable[EntryOf(doc, line)];
  // A line that begins exactly at the window's end would show empty: bring its block in.
  if (start >= w.dataEnd && w.bufferFileOffset + DataLength(doc) < w.documentSize &&
      SlideForward(doc) >= 0 && InWindow(doc, line)) {
    start = w.buffer + w.LineTable[EntryOf(doc, line)];
  }
  if (start >= w.dataEnd) return w.dataEnd;

  const auto available = static_cast<size_t>(w.dataEnd - start);
  if (doc.lineBreakText == 1) {
    // A line with a start after it in the window ends at the LF before that start; only the
    // window's last line is looked through.
    const uint32_t entry = EntryOf(doc, line);
    const LineEnds ends = LineEndsOf(doc.characterSet);
    const uint8_t* lf = nullptr;
    if (w.rowScheme == RowScheme::lines && entry + 1 < w.lineEntries) {
      lf = w.buffer + w.LineTable[entry + 1] - LineFeedBytes(ends);
    } else {
      const size_t past =
          FindLineEnd(ends, start, available, w.bufferFileOffset + (start - w.buffer));
      if (past != kNoLineEnd) lf = start + past - LineFeedBytes(ends);
    }
    if (lf == nullptr) {
      *length = static_cast<int32_t>(available);
    } else {
      *length =
          static_cast<int32_t>(lf - start - static_cast<ptrdiff_t>(CrBefore(ends, start, lf)));
    }
  } else {
    *length = static_cast<int32_t>(std::min<size_t>(available, 80));
  }
  return start;
}

uint8_t* LineStart(Document& doc, LineNumber line) {
  FileWindow& w = doc.window;
  if (!HaveBuffers(doc)) return w.dataEnd;
  uint16_t offset;
  if (line < w.firstLine || w.lineEntries == 0) {
    offset = 0;
  } else if (line - w.firstLine >= w.lineEntries) {
    // No entry: a line past the window (or the document) starts at the window's end.
    offset = static_cast<uint16_t>(DataLength(doc));
  } else {
    offset = w.LineTable[EntryOf(doc, line)];
  }
  w.lineBufferOffset = offset;
  return w.buffer + offset;
}

LineNumber LineAtAddress(Document& doc, const uint8_t* address) {
  FileWindow& w = doc.window;
  if (!HaveBuffers(doc) || w.lineEntries == 0 || address < w.buffer) return w.firstLine;
  const auto offset = static_cast<size_t>(address - w.buffer);
  const uint16_t* table = w.LineTable;
  const uint16_t* after = std::upper_bound(table, table + w.lineEntries, offset,
                                           [](size_t v, uint16_t entry) { return v < entry; });
  return w.firstLine + (after - table) - 1;
}

uint16_t LongestLineWidth(Document& doc, bool hexDisplay) {
  FileWindow& w = doc.window;
  if (hexDisplay) return kHexLineWidth;
  if (doc.lineBreakText == 0) return 80;
  if (!HaveBuffers(doc) || w.lineEntries == 0) return 0;
  uint16_t widest = 0;
  // Outside OEM a document's lines are as wide as the cells their characters take.
  const CharacterSet set = doc.characterSet;
  const auto width = [&](uint32_t from, uint32_t to) {
    if (set == CharacterSet::oem) return static_cast<uint16_t>(to - from);
    const bool fileStart = from == 0 && w.bufferFileOffset == 0;
    const uint32_t n = set == CharacterSet::utf8
                           ? Utf8LineCells(w.buffer + from, to - from, fileStart)
                           : SetLineCells(set, w.buffer + from, to - from, fileStart);
    return static_cast<uint16_t>(std::min<uint32_t>(n, 0xFFFFu));
  };
  for (uint32_t j = 1; j < w.lineEntries; ++j) {
    widest = std::max<uint16_t>(widest, width(w.LineTable[j - 1], w.LineTable[j]));
  }
  // The line in progress at the window's end is at least as wide as what the window holds of
  // it, whether or not it goes on past the window: a window holding nothing but the start of
  // one long line must still scroll sideways.
  const uint32_t last = w.LineTable[w.lineEntries - 1];
  if (DataLength(doc) > last) widest = std::max<uint16_t>(widest, width(last, DataLength(doc)));
  return widest;
}

FileOffset LineFileOffset(Document& doc, LineNumber line) {
  FileWindow& w = doc.window;
  const uint64_t fileSize = static_cast<uint64_t>(std::max<int64_t>(doc.fileSize, 0));
  const auto documentEnd = static_cast<int64_t>(std::min(fileSize, w.documentSize));
  if (line >= doc.lineCount) return FileOffset(documentEnd);
  if (line <= LineNumber(0) || !HaveBuffers(doc)) return FileOffset(0);
  if (w.rowScheme == RowScheme::hexRows) {
    return FileOffset(std::min<int64_t>(line.get() * 16, documentEnd));
  }
  PositionWindow(doc, line);
  if (w.upperBlock >= 2 && line <= w.firstLine) {
    // The line began before the window (a line longer than a block): load the window
    // whose lower block holds the LF before it, however far back that lies.
    LoadWindowAt(doc, BlockOfLineStart(doc, line) + 1);
  }
  if (line < w.firstLine) return FileOffset(static_cast<int64_t>(w.bufferFileOffset));
  if (line - w.firstLine >= w.lineEntries) {
    return FileOffset(static_cast<int64_t>(w.bufferFileOffset + DataLength(doc)));
  }
  return FileOffset(static_cast<int64_t>(w.bufferFileOffset + w.LineTable[EntryOf(doc, line)]));
}

size_t ReadDocumentBytes(Document& doc, FileOffset offset, uint8_t* dest, size_t count) {
  const FileWindow& w = doc.window;
  const int64_t size = static_cast<int64_t>(w.documentSize);
  const int64_t at = offset.get();
  if (at < 0 || at >= size || count == 0) return 0;
  const size_t want =
      static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size - at));
  // Bytes the window holds are taken from it: they are what the view shows.
  if (w.buffer != nullptr && w.dataEnd != nullptr) {
    const int64_t first = static_cast<int64_t>(w.bufferFileOffset);
    const int64_t end = first + static_cast<int64_t>(DataLength(doc));
    if (at >= first && at + static_cast<int64_t>(want) <= end) {
      std::memcpy(dest, w.buffer + (at - first), want);
      return want;
    }
  }
  return ReadFromFile(doc, static_cast<uint64_t>(at), dest, want);
}

size_t ReadFileBytes(Document& doc, uint64_t offset, uint8_t* dest, size_t count) {
  if (doc.raw == nullptr) return 0;
  return doc.raw->Read(offset, dest, count).bytes;
}
