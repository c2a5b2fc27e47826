// Content classification: text or not, by the extension lists, the "MZ" signature, the signs
// of UTF-16, a scan of the first 1000 bytes and the UTF-8 of the first window.
#pragma once

#include <cstdint>
#include <optional>

#include "fileaccess/charsets.h"

struct Document;
struct DisplayOptions;

// 1 text, 0 not; the sample is read into buffer (room for kWindowSize bytes) from the
// document's file. What the sample of the first bytes said of UTF-16 (LooksLikeUtf16) goes to
// sampled, none when it read none (the extension lists decided).
// Up to want bytes of what the document shows from offset on (a snapshot's, a compressed file's
// decompressed bytes), the file left at its start.
uint32_t SampleBytes(const Document& doc, uint32_t offset, uint8_t* dest, uint32_t want);
uint16_t ClassifyContent(const Document& doc, const DisplayOptions& options, uint8_t* buffer,
                         const char* path, std::optional<Utf16Sign>* sampled = nullptr);
uint16_t LooksLikeText(const uint8_t* bytes, uint16_t count);
// 1 when the upper-cased extension matches an entry of the comma list.
uint16_t ListMatches(const char* list, const char* extension);
