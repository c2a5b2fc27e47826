// Document loading: file buffers, opening, classification into text or rows, line counting.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/api.h"
#include "state/linetypes.h"
#include "state/viewer.h"

struct Document;
struct DisplayOptions;

// What a load came to. noBuffers: the file buffers could not be had (no file was opened);
// notOpened: the file could not be opened (OpenFile has said why) or no name was given;
// unreadable: its first read failed, with the errno in error; noMemory: its index or snapshot
// could not be had; notText: text was chosen for a file that is not text and warnings are on,
// so the caller asks: LoadAsText goes on, anything else leaves no document. A loaded document
// may still have met a read error later on (Document::readError).
enum class LoadStatus { loaded, noBuffers, notOpened, unreadable, noMemory, notText };
struct LoadResult {
  LoadStatus status = LoadStatus::notOpened;
  int error = 0;
};

// Loads path into doc: the display options decide text or rows, and the load sets hexDisplay,
// the view's display mode, to match. Shows nothing: a file that cannot be opened is notOpened.
LoadResult LoadDocument(Document& doc, DisplayOptions& options, uint16_t& hexDisplay,
                        const char* path);
// The same in steps, for a caller that opens the file itself (OpenFile, which may ask the user
// to retry): InitFileBuffers, then TakeNextCharacterSet (the set asked for goes with this load),
// then for a name CloseDocumentFile (the file shown is closed and forgotten), then
// LoadOpenedFile with what OpenFile answered (HFILE_ERROR: notOpened).
void TakeNextCharacterSet(Document& doc);
void CloseDocumentFile(Document& doc);
LoadResult LoadOpenedFile(Document& doc, HFILE file, DisplayOptions& options, uint16_t& hexDisplay,
                          const char* path);
LoadResult LoadAsText(Document& doc, DisplayOptions& options, uint16_t& hexDisplay);
uint16_t InitFileBuffers(Document& doc);
void FreeFileBuffers(Document& doc);
// The next load of a text document shows it in set instead of the one its bytes suggest (the
// Options menu's choice, and a reload of a document shown in a chosen set).
void SetNextCharacterSet(Document& doc, CharacterSet set);
// Counts the whole document at once (rows need no count).
LineNumber CountLines(Document& doc);
// The count of a text document in steps: StartCount begins it, each CountStep counts up to
// the given number of 16 KB blocks more and answers whether blocks are left; lineCount
// follows. StopCount ends it where it stands: the document is then the lines counted, until
// ResumeCount goes on from there (its blocks are not counted again); ResumeCount answers
// whether it did (false when no stopped count waits).
void StartCount(Document& doc);
bool CountStep(Document& doc, uint64_t blocks);
// The same for count bytes the caller read from the count's end on (a read ahead of it):
// whole blocks, or all that is left of the document. ends: the line ends of each block as
// CountLineEnds gives them (the caller counted them), or null to count them here.
bool CountReadBytes(Document& doc, const uint8_t* bytes, size_t count, const uint16_t* ends);
void StopCount(Document& doc);
bool ResumeCount(Document& doc);
// Counts what is left of the document at once.
void CountRest(Document& doc);

// How far the count is: 0 to 100.
int CountPercent(Document& doc);
