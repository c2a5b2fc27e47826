// Looking back and forward from an offset for LF bytes, a piece at a time.
#include "fileaccess/linefind.h"

#include <algorithm>
#include <cstring>

#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/lineends.h"
#include "fileaccess/lineindex.h"

namespace {

constexpr size_t kPiece = 16384;

int64_t Size(const Document& doc) {
  return static_cast<int64_t>(doc.window.documentSize);
}

LineEnds Ends(const Document& doc) {
  return LineEndsOf(doc.characterSet);
}

// A UTF-16 document's units begin at even offsets.
int64_t UnitStart(const Document& doc, int64_t offset) {
  return Ends(doc) == LineEnds::byte ? offset : offset & ~int64_t{1};
}

}  // namespace

int64_t LineStartAt(Document& doc, int64_t offset) {
  const int64_t size = Size(doc);
  if (size <= 0) return 0;
  // The LF looked for ends before the unit that holds offset.
  int64_t end = UnitStart(doc, std::clamp<int64_t>(offset, 0, size - 1));
  static uint8_t piece[kPiece];
  while (end > 0) {
    const int64_t from = std::max<int64_t>(0, end - static_cast<int64_t>(kPiece));
    const auto want = static_cast<size_t>(end - from);
    // A short read: the file no longer holds these bytes (it shrank).
    if (ReadDocumentBytes(doc, FileOffset(from), piece, want) != want) return -1;
    const size_t got = want;
    const size_t past = FindLastLineEnd(Ends(doc), piece, got, static_cast<uint64_t>(from));
    if (past != kNoLineEnd) return from + static_cast<int64_t>(past);
    end = from;
  }
  return 0;
}

int64_t LastLineStart(Document& doc) {
  return LineStartAt(doc, Size(doc) - 1);
}

int64_t NextLineStart(Document& doc, int64_t offset) {
  const int64_t size = Size(doc);
  static uint8_t piece[kPiece];
  for (int64_t at = UnitStart(doc, std::max<int64_t>(offset, 0)); at < size;) {
    const size_t got = ReadDocumentBytes(doc, FileOffset(at), piece, kPiece);
    if (got == 0) return -1;
    const size_t past = FindLineEnd(Ends(doc), piece, got, static_cast<uint64_t>(at));
    if (past != kNoLineEnd) {
      const int64_t next = at + static_cast<int64_t>(past);
      return next < size ? next : -1;
    }
    at += static_cast<int64_t>(got);
  }
  return -1;
}

bool LineOfStart(Document& doc, int64_t lineStart, LineNumber* line) {
  if (lineStart < 0 || doc.window.rowScheme != RowScheme::lines) return false;
  const auto start = static_cast<uint64_t>(lineStart);
  // The count's index holds the LF bytes of every block before the one the line starts in.
  const bool counted = doc.window.countDone == 1 ? start <= doc.window.documentSize
                                                 : start <= doc.count.countedBytes;
  if (!counted) return false;
  const uint64_t block = start / kBlockSize;
  uint64_t lineFeeds = LineFeedsBefore(doc.index, block);
  const uint64_t from = block * kBlockSize;
  if (start > from) {
    static uint8_t piece[kBlockSize];
    const size_t want = static_cast<size_t>(start - from);
    const size_t got = ReadDocumentBytes(doc, FileOffset(static_cast<int64_t>(from)), piece, want);
    if (got != want) return false;
    lineFeeds += CountLineEnds(Ends(doc), piece, got, from);
  }
  *line = LineNumber(static_cast<int64_t>(lineFeeds));
  return true;
}
