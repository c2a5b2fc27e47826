// UTF-8: the sequences a document's bytes hold, and the automatic choice of the character set
// a text document is shown in.
#pragma once

#include <cstddef>
#include <cstdint>

// One step through bytes: a valid sequence (its length, 1 to 4, and its character), or a byte
// that begins none (length 1, not valid; cut when it and the bytes after it are the valid
// beginning of a sequence that the end of the bytes cuts off).
struct Utf8Step {
  char32_t character = 0;
  uint8_t length = 1;
  bool valid = false;
  bool cut = false;
};

// The step at bytes[0], of count >= 1 bytes available. Overlong forms, surrogates and values
// past U+10FFFF are not valid.
Utf8Step DecodeUtf8(const uint8_t* bytes, size_t count);

inline constexpr uint8_t kUtf8Bom[3] = {0xEF, 0xBB, 0xBF};

inline bool StartsWithUtf8Bom(const uint8_t* bytes, size_t count) {
  return count >= 3 && bytes[0] == kUtf8Bom[0] && bytes[1] == kUtf8Bom[1] &&
         bytes[2] == kUtf8Bom[2];
}

// True when every one of count bytes belongs to a valid sequence; with cutAllowed (the bytes
// are the start of a longer document), the last sequence may be cut by their end. ASCII and
// the byte order mark are valid.
bool IsValidUtf8(const uint8_t* bytes, size_t count, bool cutAllowed);

// The character set of the document just loaded, from its first window: UTF-8 for a text
// document whose first window is valid UTF-8, OEM for every other (a UTF-16 document keeps
// the set chosen before its count).
struct Document;
struct DisplayOptions;
void ChooseCharacterSet(Document& doc, const DisplayOptions& options);

// The cells a line of a UTF-8 document takes (each character GetCharCells of them, a mark at
// the line's start one, every other byte one), without the byte order mark when skipBom.
uint32_t Utf8LineCells(const uint8_t* bytes, size_t count, bool skipBom);
