// One document: the file it shows, its sliding window and line index, how it was classified and
// the character set it is shown in, and the count of its lines while that runs. Every procedure
// of the file layer works on the Document it is handed, so two documents, or two views of one,
// are each an object more.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fileaccess/charsets.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/lineindex.h"
#include "platform/api.h"
#include "state/viewer.h"

// The count of a text document's lines as it stands (loading.cpp).
struct LineCount {
  std::vector<uint8_t> buffer;   // the count's own reads: the window keeps showing the page
  uint64_t countedBytes = 0;     // bytes of the document counted so far
  WPARAM generation = 0;         // one more for every count begun
  bool countedEndsLine = false;  // the counted bytes end with an LF (an LF unit in UTF-16)
  // Where a count that Esc stopped stood, so that it can go on from there: the bytes of its
  // whole blocks and whether they end with an LF. 0 while no stopped count waits.
  uint64_t pausedBytes = 0;
  bool pausedEndsLine = false;
};

struct Document {
  char fileName[kPathSize] = {};
  char fileTitle[256] = {};
  HFILE fileHandle = HFILE_ERROR;
  int64_t fileSize = 0;  // true size of any file
  uint16_t fileLoaded = 0;
  uint16_t lineBreakText = 0;
  LineNumber lineCount;
  LineNumber textLineCount;
  LineNumber hexRowCount;
  uint16_t warningCancelled = 0;
  CharacterSet characterSet = CharacterSet::oem;  // chosen at each load; the menu switches it
  // The first read of the file that failed since the load: its errno (0 for none) and where.
  // A text document's count ends there, and a binary document's rows: the document is what
  // was read.
  int readError = 0;
  uint64_t readErrorAt = 0;
  // The set the next load shows a text document in (SetNextCharacterSet), and the one the load
  // under way takes; none: as its bytes suggest.
  std::optional<CharacterSet> nextSet;
  std::optional<CharacterSet> askedSet;
  // What the classification's sample of the first bytes said of UTF-16; none when the
  // extension lists decided without one.
  std::optional<Utf16Sign> sampledUtf16;
  FileWindow window;
  LineIndex index;
  LineCount count;
};
