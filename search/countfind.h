// A forward Find while the lines are still being counted: the count goes on and its own reads
// are searched as they come, so every byte up to the hit is read once; the count stops being
// driven at the hit (it goes on in the background), and the hit's line is known then.
#pragma once

#include <string>

#include "platform/api.h"
#include "state/linetypes.h"
#include "state/viewer.h"

struct Document;

// What the pass came to: the hit's line (found), none in the rest of the document (the count
// then reached its end), or Esc stopped the count first (stopped).
struct CountFindResult {
  LineNumber found = kNoLine;
  bool stopped = false;
};

// Whether a forward Find goes through the count: a text document still counted (or whose
// count Esc stopped, which this goes on with).
bool FindsWithTheCount(const Document& doc, const SearchState& search);
// Searches for needle (the text as the document's bytes) from startLine's first byte on (a
// line the count has passed), counting as it reads; case is ignored as search says. A null
// window neither shows progress nor stops.
CountFindResult CountAndFind(HWND window, Document& doc, const SearchState& search,
                             const std::string& needle, LineNumber startLine);
