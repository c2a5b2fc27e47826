// Find: the Find dialog, Find and Find Next, and the search across the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/api.h"
#include "search/engine/filterjob.h"
#include "state/linetypes.h"
#include "state/viewer.h"

struct Document;

// What the Find dialog edits, handed to it by DialogBoxParam; utf8: what is typed is held as
// UTF-8 (every set but OEM), for Find to convert to the document's bytes.
struct FindDialogData {
  SearchState* search = nullptr;
  bool utf8 = false;
  bool hexDisplay = false;  // the kind offered first is the one last chosen in hex display
};
BOOL FINDDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// What the Filter dialog edits: the last filter's choices.
struct FilterDialogData {
  FilterSettings* settings = nullptr;
  bool utf8 = false;
};
BOOL FILTERDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The pattern of a search of kind (0 a text, 1 an expression, 2 hex bytes) for text as typed,
// in the document's bytes (into bytes, when given); null, after a message box that says why,
// when the document's character set cannot hold it.
std::shared_ptr<const Pattern> DocumentPattern(HWND window, const Document& doc, uint16_t kind,
                                               const char* text, bool ignoreCase,
                                               std::string* bytes = nullptr);
// A filter of the document's bytes on worker threads, from its first line.
FilterRequest FilterRequestFor(Document& doc, std::shared_ptr<const Pattern> pattern);
// Whether the workers read through the document's own source (decompressed bytes), which the
// window's thread must not read meanwhile.
bool LendsDocumentSource(const Document& doc);
void FindCommand(HWND window, Document& doc, View& view, SearchState& search,
                 const ShellState& shell);  // 106
// 107. title: the window's title, which shows a long search's progress meanwhile.
void FindNextCommand(HWND window, Document& doc, View& view, SearchState& search,
                     const char* title);
// The first line from startLine on (backward: before it) that holds text, as the search
// settings ask; kNoLine when there is none. A long search shows its progress in window's title
// and stops on Esc; a null window neither shows nor stops.
LineNumber FindLine(HWND window, Document& doc, const SearchState& search, const char* text,
                    LineNumber startLine);
int32_t SearchRegion(const SearchState& search, const uint8_t* region, const char* text,
                     uint16_t length);
// The same for length bytes of text, which may hold NULs (UTF-16).
LineNumber FindLine(HWND window, Document& doc, const SearchState& search, const char* text,
                    size_t length, LineNumber startLine);
// The bytes that Find looks for in doc for the text typed (UTF-8 outside OEM), in the
// document's character set; false when a character of it has none there.
bool SearchBytes(const Document& doc, const char* text, std::string* bytes);
void UpperCaseBytes(uint8_t* address, uint32_t count);
// The file offset of the n bytes of text's first occurrence in the line (searching backward: its
// last), as the search settings compare; -1 when the line does not hold it (foundtext.cpp).
int64_t FoundTextOffset(Document& doc, LineNumber line, const SearchState& search, const char* text,
                        size_t n);
