// Line starts found by file offset, through the document's own reads: for a page shown before
// the count has reached it (the end, a far place), whose line numbers are not known yet. Each
// answer costs a read back or forward from the offset as far as the LF it looks for.
#pragma once

#include <cstdint>

#include "state/linetypes.h"

struct Document;

// The first byte of the line that holds the byte at offset (0 for the first line); offset at
// or past the document's end is taken as its last byte. -1 when the bytes before it could not
// be read (the file shrank while shown).
int64_t LineStartAt(Document& doc, int64_t offset);
// The first byte of the document's last line (a final LF ends it; no empty line follows); -1
// as for LineStartAt.
int64_t LastLineStart(Document& doc);
// The first byte of the line after the one that starts at or holds offset; -1 when that line
// is the last.
int64_t NextLineStart(Document& doc, int64_t offset);
// The number of the line that starts at lineStart, once the count has reached it: the LF bytes
// before it. False while the count has not.
bool LineOfStart(Document& doc, int64_t lineStart, LineNumber* line);
