// One document: the file it shows, its sliding window and line index, how it was classified and
// the character set it is shown in, and the count of its lines while that runs. Every procedure
// of the file layer works on the Document it is handed, so two documents, or two views of one,
// are each an object more.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fileaccess/alignedbytes.h"
#include "fileaccess/charsets.h"
#include "fileaccess/compressed.h"
#include "fileaccess/filewindow.h"
#include "fileaccess/lineindex.h"
#include "platform/api.h"
#include "state/viewer.h"

// The count of a text document's lines as it stands (loading.cpp).
struct LineCount {
  AlignedBytes buffer;           // the count's own reads: the window keeps showing the page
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
  // A snapshot that ended at a read that would have waited (a pseudo-file that waits for more,
  // /proc/kmsg): no failure, the snapshot is what the file gave until then.
  bool snapshotWaited = false;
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
  // Where the bytes shown come from: the file's own (raw), or, for a gzip, xz or zstd file,
  // what decompressing them gives. source is one of the two.
  std::unique_ptr<FileSource> raw;
  std::unique_ptr<CompressedSource> decompressed;
  ByteSource* source = nullptr;
  Compression compression = Compression::none;  // the file's format, shown or not
  int64_t rawSize = 0;                          // the file's own size at load
  // Options, Show Compressed Bytes: a compressed file is shown as its own bytes. Kept from one
  // load of the file to the next (Reload, Follow End); an Open of another file clears it.
  uint16_t showCompressed = 0;
  std::string loadedPath;  // the path of the last load that succeeded
  // The first failure decompressing met (damaged data, a read error): the document ends before
  // it. The shell says so.
  SourceRead failure;
};

// Up to count of the file's own bytes from offset on, whatever the document shows.
size_t ReadFileBytes(Document& doc, uint64_t offset, uint8_t* dest, size_t count);
