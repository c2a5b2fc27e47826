// Content classification: text or not, by the extension lists, the "MZ" signature, the signs
// of UTF-16, a scan of the first 1000 bytes and the UTF-8 of the first window.
#pragma once

#include <cstdint>

#include "fileaccess/charsets.h"

struct Document;
struct DisplayOptions;

// 1 text, 0 not; the sample is read into buffer (room for kWindowSize bytes) from the
// document's file.
uint16_t ClassifyContent(const Document& doc, const DisplayOptions& options, uint8_t* buffer,
                         const char* path);
uint16_t LooksLikeText(const uint8_t* bytes, uint16_t count);
// What the last ClassifyContent's sample of the first bytes said of UTF-16 (LooksLikeUtf16);
// false when it read none (the extension lists decided).
bool SampledUtf16(Utf16Sign* sign);
// 1 when the upper-cased extension matches an entry of the comma list.
uint16_t ListMatches(const char* list, const char* extension);
