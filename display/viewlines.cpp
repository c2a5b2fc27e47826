/*
 * Translates between a view's line numbers and the document's through the filter's list in
 * shownLines; without a list the two numberings are the same.
 */
#include "display/viewlines.h"

#include <algorithm>

#include "fileaccess/document.h"
#include "search/engine/filterjob.h"

LineNumber ViewLineCount(const Document& doc, const View& view) {
  if (view.shownLines == nullptr) return doc.lineCount;
  const FilteredLines& lines = *view.shownLines;
  // Lines the count has not reached cannot be read yet: they are shown once it has.
  if (doc.window.countDone == 0 || doc.window.countStopped == 1) {
    return LineNumber(static_cast<int64_t>(lines.IndexAtOrAfter(doc.lineCount.get())));
  }
  return LineNumber(static_cast<int64_t>(lines.size()));
}

LineNumber DocumentLine(const Document& doc, const View& view, LineNumber line) {
  if (view.shownLines == nullptr || line < LineNumber(0)) return line;
  // Tested before LineAt, so that no index past the shown lines reaches the list.
  if (line >= ViewLineCount(doc, view)) return doc.lineCount;
  return LineNumber(view.shownLines->LineAt(static_cast<uint64_t>(line.get())));
}

LineNumber ViewLineOf(const Document& doc, const View& view, LineNumber documentLine) {
  if (view.shownLines == nullptr) return documentLine;
  const LineNumber count = ViewLineCount(doc, view);
  if (documentLine < LineNumber(0)) return LineNumber(0);
  const auto at = static_cast<int64_t>(view.shownLines->IndexAtOrAfter(documentLine.get()));
  return std::min(LineNumber(at), count);
}
