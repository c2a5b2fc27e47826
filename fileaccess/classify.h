// Content classification: text or not, by the extension lists, the "MZ" signature and a scan
// of the first 1000 bytes.
#pragma once

#include <cstdint>

struct Document;
struct DisplayOptions;

// 1 text, 0 not; the sample is read into buffer from the document's file.
uint16_t ClassifyContent(const Document& doc, const DisplayOptions& options, uint8_t* buffer,
                         const char* path);
uint16_t LooksLikeText(const uint8_t* bytes, uint16_t count);
// 1 when the upper-cased extension matches an entry of the comma list.
uint16_t ListMatches(const char* list, const char* extension);
