// Where in its line a found text lies, so that a view that wraps its rows shows the row that
// holds it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "search/needle.h"
#include "search/search.h"

namespace {

constexpr size_t kPiece = size_t{64} << 10;

}  // namespace

int64_t FoundTextOffset(Document& doc, LineNumber line, const SearchState& search, const char* text,
                        size_t n) {
  if (n == 0 || line < LineNumber(0) || line >= doc.lineCount) return -1;
  const int64_t start = LineFileOffset(doc, line).get();
  const int64_t end = line + 1 < doc.lineCount ? LineFileOffset(doc, line + 1).get()
                                               : static_cast<int64_t>(doc.window.documentSize);
  const auto* needle = reinterpret_cast<const uint8_t*>(text);
  const bool fold = search.ignoreCase == 1;
  const bool backward = search.searchForward != 1;
  // Pieces that overlap by the needle's length less one, so that no occurrence is cut.
  std::vector<uint8_t> piece(kPiece + n);
  const int64_t step = static_cast<int64_t>(kPiece);
  if (!backward) {
    for (int64_t at = start; at < end; at += step) {
      const size_t want = static_cast<size_t>(std::min<int64_t>(end - at, step + n - 1));
      const size_t got = ReadDocumentBytes(doc, FileOffset(at), piece.data(), want);
      const uint8_t* hit = FindNeedle(piece.data(), got, needle, n, fold, false);
      if (hit != nullptr) return at + (hit - piece.data());
      if (got < want) break;
    }
    return -1;
  }
  for (int64_t to = end; to > start; to -= step) {
    const int64_t at = std::max(start, to - step);
    const size_t want = static_cast<size_t>(std::min<int64_t>(end - at, to - at + n - 1));
    const size_t got = ReadDocumentBytes(doc, FileOffset(at), piece.data(), want);
    const uint8_t* hit = FindNeedle(piece.data(), got, needle, n, fold, true);
    if (hit != nullptr) return at + (hit - piece.data());
  }
  return -1;
}
