// A forward Find while the lines are still being counted: what the count has passed is
// searched as any Find is, and the count goes on with its own reads searched as they come, so
// every byte up to the hit is read once; the count stops being driven at the hit (it goes on
// in the background), and the hit's line is known then.
#pragma once

#include <functional>

#include "platform/api.h"
#include "search/engine/scanner.h"
#include "state/linetypes.h"
#include "state/viewer.h"

struct Document;

// What the pass came to: result is the first match (found, its line in line), none when the
// rest of the document holds none (the count then reached its end), or what the search of the
// counted part answered (stopped, tooCostly, readError); stopped: Esc stopped the count first
// (result is then none).
struct CountFindResult {
  ScanResult result;
  LineNumber line = kNoLine;
  bool stopped = false;
};

// The search of the part the count has passed: the first match starting in [from, to).
using CountedSearch = std::function<ScanResult(uint64_t from, uint64_t to)>;

// Whether a forward Find goes through the count: a text document still counted (or whose
// count Esc stopped, which this goes on with).
bool FindsWithTheCount(const Document& doc, const SearchState& search);
// The first match of pattern (text or hex bytes) starting at or after from, counting as it
// reads. A null window neither shows progress nor stops.
CountFindResult CountAndFind(HWND window, Document& doc, const Pattern& pattern, uint64_t from,
                             const CountedSearch& searchCounted);
