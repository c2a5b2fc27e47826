// The sliding file window: two consecutive 16 KB blocks of the file in one 32 KB buffer, the
// LineTable of line starts for the bytes in the buffer, and the moves between blocks. Every
// read is bounded by the document's size and by the buffer, so a file that changes while it is
// open gives short reads, never reads outside the buffer or the tables.
#include "fileaccess/filewindow.h"

#include <algorithm>
#include <cstring>

#include "fileaccess/scan.h"
#include "state/hexrows.h"
#include "state/viewer.h"

namespace {

// Index of the end marker in LineTable: the number of line starts the window holds.
uint32_t lineEntries = 0;

bool HaveBuffers() {
  return fileWindow.buffer != nullptr && fileWindow.LineTable != nullptr &&
         fileWindow.BlockTable != nullptr;
}

// BlockTable entry k, bounded by the entries CountLines wrote.
uint16_t BlockEntry(uint32_t k) {
  if (fileWindow.blockCount == 0) return 0;
  return fileWindow.BlockTable[std::min(k, fileWindow.blockCount - 1)];
}

uint32_t DataLength() {
  return static_cast<uint32_t>(fileWindow.dataEnd - fileWindow.buffer);
}

// The last block that holds bytes of the document.
uint32_t LastDataBlock() {
  const uint64_t size = fileWindow.documentSize;
  return size == 0 ? 0 : static_cast<uint32_t>((size - 1) / kBlockSize);
}

// Reads block k of the file into dest, at most 16384 bytes and never past the document.
uint32_t ReadBlock(uint32_t k, uint8_t* dest) {
  const uint64_t offset = static_cast<uint64_t>(k) * kBlockSize;
  if (offset >= fileWindow.documentSize) return 0;
  const uint64_t left = fileWindow.documentSize - offset;
  const uint32_t want = left < kBlockSize ? static_cast<uint32_t>(left) : kBlockSize;
  const HFILE file = viewer.document.fileHandle;
  if (file == HFILE_ERROR) return 0;
  if (_llseek(file, static_cast<int64_t>(offset), SEEK_SET_) < 0) return 0;
  const uint32_t got = _lread(file, dest, want);
  return got < want ? got : want;
}

void SetPlace(uint32_t upper) {
  fileWindow.upperBlock = upper;
  fileWindow.bufferFileOffset = upper >= 1 ? static_cast<uint64_t>(upper - 1) * kBlockSize : 0;
  fileWindow.firstLine = upper >= 2 ? BlockEntry(upper - 2) : 0;
}

// Loads blocks upper - 1 and upper directly (upper >= 1). A short lower block ends the data
// there, so the bytes in the buffer are always one run of the file.
void LoadPair(uint32_t upper) {
  FileWindow& w = fileWindow;
  w.upperHalf = w.buffer + kBlockSize;
  const uint32_t lower = ReadBlock(upper - 1, w.buffer);
  if (lower < kBlockSize) {
    w.dataEnd = w.buffer + lower;
  } else {
    w.dataEnd = w.upperHalf + ReadBlock(upper, w.upperHalf);
  }
  SetPlace(upper);
  IndexWindow();
}

bool InWindow(uint16_t line) {
  return line >= fileWindow.firstLine &&
         static_cast<uint32_t>(line - fileWindow.firstLine) < lineEntries;
}

// Whether text line `line`, the window's first line, began before the window: its first byte
// lies in an earlier block, so the window shows it only from the block boundary on.
bool StartsBeforeWindow(uint16_t line) {
  const FileWindow& w = fileWindow;
  if (w.rowScheme != RowScheme::lines || line != w.firstLine || w.bufferFileOffset == 0) {
    return false;
  }
  const HFILE file = viewer.document.fileHandle;
  uint8_t before = '\n';
  if (file == HFILE_ERROR ||
      _llseek(file, static_cast<int64_t>(w.bufferFileOffset - 1), SEEK_SET_) < 0 ||
      _lread(file, &before, 1) != 1) {
    return false;
  }
  return before != '\n';
}

// Whether a forward slide would push the start of text line `line` out of the window: it lies
// in the lower half, which the slide drops.
bool SlideWouldCut(uint16_t line) {
  const FileWindow& w = fileWindow;
  return w.rowScheme == RowScheme::lines && w.upperBlock >= 1 && InWindow(line) &&
         w.buffer + w.LineTable[line - w.firstLine] < w.upperHalf;
}

}  // namespace

void ResetFileWindow() {
  FileWindow& w = fileWindow;
  w.upperBlock = 0;
  w.blockCount = 0;
  w.firstLine = 0;
  w.bufferFileOffset = 0;
  w.lineBufferOffset = 0;
  w.documentSize = 0;
  w.linesCut = 0;
  if (w.buffer != nullptr) {
    w.upperHalf = w.buffer + kBlockSize;
    w.dataEnd = w.buffer;
  }
  if (w.BlockTable != nullptr) std::fill_n(w.BlockTable, w.blockTableSize, uint16_t{0});
  if (w.LineTable != nullptr) std::fill_n(w.LineTable, kLineTableEntries, kLineTableEnd);
  lineEntries = 0;
  viewer.view.scrollDirection = 1;
}

void IndexWindow() {
  FileWindow& w = fileWindow;
  if (!HaveBuffers()) return;
  const uint32_t length = DataLength();
  uint32_t j = 1;
  w.LineTable[0] = 0;
  if (w.rowScheme == RowScheme::lines) {
    // At most one start per byte: with entry 0 and the marker the table always has room.
    j += static_cast<uint32_t>(ListLineStarts(w.buffer, w.buffer, length, w.LineTable + 1));
  } else {
    for (uint32_t offset = kHexRowBytes; offset < length + kHexRowBytes; offset += kHexRowBytes) {
      w.LineTable[j++] = static_cast<uint16_t>(offset);
    }
  }
  w.LineTable[j] = kLineTableEnd;
  lineEntries = j;
}

uint16_t LoadFirstWindow() {
  FileWindow& w = fileWindow;
  if (!HaveBuffers()) return 0;
  w.upperHalf = w.buffer + kBlockSize;
  SetPlace(0);
  const uint32_t lower = ReadBlock(0, w.buffer);
  if (lower == 0) {
    w.dataEnd = w.buffer;
    w.LineTable[0] = kLineTableEnd;
    lineEntries = 0;
    return 0;
  }
  w.dataEnd = w.buffer + lower;
  if (lower == kBlockSize) {
    const uint32_t upper = ReadBlock(1, w.upperHalf);
    if (upper > 0) {
      w.upperBlock = 1;
      w.dataEnd = w.upperHalf + upper;
    }
  }
  IndexWindow();
  return 1;
}

int32_t SlideForward() {
  FileWindow& w = fileWindow;
  if (!HaveBuffers()) return -1;
  const uint32_t next = w.upperBlock + 1;
  if (static_cast<uint64_t>(next) * kBlockSize >= w.documentSize) return -1;
  // The new lower half is block next - 1: the old upper half, or with upperBlock 0 the lower
  // half already in place. Read it again whenever it is not whole in the buffer.
  const bool full = w.upperBlock == 0 ? DataLength() >= kBlockSize : DataLength() == kWindowSize;
  uint32_t lower = kBlockSize;
  if (w.upperBlock == 0) {
    if (!full) lower = ReadBlock(0, w.buffer);
  } else if (full) {
    std::memmove(w.buffer, w.upperHalf, kBlockSize);
  } else {
    lower = ReadBlock(next - 1, w.buffer);
  }
  uint32_t upper = 0;
  if (lower < kBlockSize) {
    w.dataEnd = w.buffer + lower;
  } else {
    upper = ReadBlock(next, w.upperHalf);
    w.dataEnd = w.upperHalf + upper;
  }
  SetPlace(next);
  IndexWindow();
  return upper == 0 ? -1 : static_cast<int32_t>(next);
}

void SlideBackward() {
  FileWindow& w = fileWindow;
  if (!HaveBuffers() || w.upperBlock < 2) return;
  const uint32_t upperBlock = w.upperBlock - 1;
  // The old lower half becomes the upper half; it is whole unless the file changed.
  uint32_t upper = kBlockSize;
  if (DataLength() >= kBlockSize) {
    std::memmove(w.upperHalf, w.buffer, kBlockSize);
  } else {
    upper = ReadBlock(upperBlock, w.upperHalf);
  }
  const uint32_t lower = ReadBlock(upperBlock - 1, w.buffer);
  w.dataEnd = lower < kBlockSize ? w.buffer + lower : w.upperHalf + upper;
  SetPlace(upperBlock);
  IndexWindow();
}

void LoadWindowAt(uint32_t upperBlock) {
  if (!HaveBuffers() || upperBlock == 0) return;
  LoadPair(upperBlock);
}

uint32_t BlockOfLineStart(uint16_t line) {
  const uint16_t* table = fileWindow.BlockTable;
  const uint16_t* end = table + fileWindow.blockCount;
  const uint16_t* at = std::lower_bound(table, end, line);
  return at == end ? fileWindow.blockCount - 1 : static_cast<uint32_t>(at - table);
}

uint16_t PositionWindow(uint16_t line) {
  FileWindow& w = fileWindow;
  if (!HaveBuffers() || w.blockCount == 0) return 1;
  if (line == 0 && w.upperBlock > 2) {
    LoadFirstWindow();
    viewer.view.scrollDirection = 1;
    return 1;
  }
  if (w.blockCount > 2 && line > w.BlockTable[w.blockCount - 2]) {
    if (w.upperBlock != w.blockCount - 1) LoadPair(w.blockCount - 1);
    return 1;
  }
  const uint32_t target = BlockOfLineStart(line);
  if (target > w.upperBlock && target > 1) {
    // Slides would stop at the last block that has data.
    const uint32_t reach = std::max(std::min(target, LastDataBlock()), w.upperBlock);
    if (reach == w.upperBlock + 1) {
      SlideForward();
    } else if (reach > w.upperBlock) {
      LoadPair(reach);
    }
  } else if (w.upperBlock > 1 && (line < w.firstLine || StartsBeforeWindow(line))) {
    // Back to the block where the line begins, so it is shown from its first byte.
    const uint32_t reach = target + 1;
    if (reach == w.upperBlock - 1) {
      SlideBackward();
    } else {
      LoadPair(reach);
    }
  }
  return 1;
}

uint8_t* FetchLine(uint16_t line, int32_t* length, int direction) {
  FileWindow& w = fileWindow;
  int32_t ignored = 0;
  if (length == nullptr) length = &ignored;
  *length = 0;
  if (!HaveBuffers()) return w.dataEnd;
  const uint16_t lineCount = viewer.document.lineCount;
  if (line >= lineCount) return w.dataEnd;

  if (direction == 1) {
    const uint16_t reached = BlockEntry(w.upperBlock);
    if (static_cast<uint32_t>(line) + viewer.view.pageLines > reached && reached < lineCount &&
        !SlideWouldCut(line)) {
      SlideForward();
    }
  } else if (w.upperBlock > 1 && line < w.firstLine) {
    SlideBackward();
  }
  if (!InWindow(line)) PositionWindow(line);
  if (!InWindow(line)) return w.dataEnd;

  uint8_t* start = w.buffer + w.LineTable[line - w.firstLine];
  // A line that begins exactly at the window's end would show empty: bring its block in.
  if (start >= w.dataEnd && w.bufferFileOffset + DataLength() < w.documentSize &&
      SlideForward() >= 0 && InWindow(line)) {
    start = w.buffer + w.LineTable[line - w.firstLine];
  }
  if (start >= w.dataEnd) return w.dataEnd;

  const auto available = static_cast<size_t>(w.dataEnd - start);
  if (viewer.document.lineBreakText == 1) {
    const auto* lf = static_cast<const uint8_t*>(std::memchr(start, '\n', available));
    if (lf == nullptr) {
      *length = static_cast<int32_t>(available);
    } else {
      int32_t n = static_cast<int32_t>(lf - start);
      if (n > 0 && lf[-1] == '\r') --n;
      *length = n;
    }
  } else {
    *length = static_cast<int32_t>(std::min<size_t>(available, 80));
  }
  return start;
}

uint8_t* LineStart(uint16_t line) {
  FileWindow& w = fileWindow;
  if (!HaveBuffers()) return w.dataEnd;
  uint16_t offset;
  if (line < w.firstLine || lineEntries == 0) {
    offset = 0;
  } else if (static_cast<uint32_t>(line - w.firstLine) >= lineEntries) {
    // No entry: a line past the window (or the document) starts at the window's end.
    offset = static_cast<uint16_t>(DataLength());
  } else {
    offset = w.LineTable[line - w.firstLine];
  }
  w.lineBufferOffset = offset;
  return w.buffer + offset;
}

uint16_t LineAtAddress(const uint8_t* address) {
  FileWindow& w = fileWindow;
  if (!HaveBuffers() || lineEntries == 0 || address < w.buffer) return w.firstLine;
  const auto offset = static_cast<size_t>(address - w.buffer);
  const uint16_t* table = w.LineTable;
  const uint16_t* after = std::upper_bound(table, table + lineEntries, offset,
                                           [](size_t v, uint16_t entry) { return v < entry; });
  const uint32_t line = w.firstLine + static_cast<uint32_t>(after - table) - 1;
  return static_cast<uint16_t>(std::min<uint32_t>(line, kMaxLines));
}

uint16_t LongestLineWidth() {
  FileWindow& w = fileWindow;
  if (viewer.options.hexDisplay == 1) return kHexLineWidth;
  if (viewer.document.lineBreakText == 0) return 80;
  if (!HaveBuffers() || lineEntries == 0) return 0;
  uint16_t widest = 0;
  for (uint32_t j = 1; j < lineEntries; ++j) {
    widest = std::max<uint16_t>(widest, static_cast<uint16_t>(w.LineTable[j] - w.LineTable[j - 1]));
  }
  // The line in progress at the window's end is at least as wide as what the window holds of
  // it, whether or not it goes on past the window: a window holding nothing but the start of
  // one long line must still scroll sideways.
  const uint32_t last = w.LineTable[lineEntries - 1];
  if (DataLength() > last) widest = std::max<uint16_t>(widest, DataLength() - last);
  return widest;
}

size_t ReadDocumentBytes(FileOffset offset, uint8_t* dest, size_t count) {
  const FileWindow& w = fileWindow;
  const int64_t size = static_cast<int64_t>(w.documentSize);
  const int64_t at = offset.get();
  if (at < 0 || at >= size || count == 0) return 0;
  const size_t want =
      static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size - at));
  // Bytes the window holds are taken from it: they are what the view shows.
  if (w.buffer != nullptr && w.dataEnd != nullptr) {
    const int64_t first = static_cast<int64_t>(w.bufferFileOffset);
    const int64_t end = first + static_cast<int64_t>(DataLength());
    if (at >= first && at + static_cast<int64_t>(want) <= end) {
      std::memcpy(dest, w.buffer + (at - first), want);
      return want;
    }
  }
  const HFILE file = viewer.document.fileHandle;
  if (file == HFILE_ERROR || _llseek(file, at, SEEK_SET_) < 0) return 0;
  size_t done = 0;
  while (done < want) {
    const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(want - done, 1u << 30));
    const uint32_t got = std::min(_lread(file, dest + done, piece), piece);
    done += got;
    if (got < piece) break;  // the file ended early: it shrank while shown
  }
  return done;
}
