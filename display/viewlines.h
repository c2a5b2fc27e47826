// The lines a view shows: every line of the document, or the lines a filter found. A view's
// line numbers count the lines it shows; the document is read by its own line numbers.
#pragma once

#include "state/linetypes.h"
#include "state/viewer.h"

struct Document;

// The lines the view can show now: a filter's only as far as the count has reached them.
LineNumber ViewLineCount(const Document& doc, const View& view);
// The document's line that the view's line shows; lines past the view's end map to the
// document's end (its line count), lines before its start to themselves.
LineNumber DocumentLine(const Document& doc, const View& view, LineNumber line);
// The view's first line that shows the document's line or one after it; ViewLineCount when
// there is none.
LineNumber ViewLineOf(const Document& doc, const View& view, LineNumber documentLine);
// Whether the view shows only some lines.
inline bool IsFiltered(const View& view) {
  return view.shownLines != nullptr;
}
