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

// True when count bytes from the start of a document read as UTF-8: they start with the byte
// order mark, or every byte belongs to a valid sequence (the last one may be cut by the end of
// the bytes) and at least one sequence is longer than one byte.
bool LooksLikeUtf8(const uint8_t* bytes, size_t count);

// The character set of the document just loaded, from its first window: UTF-8 for a text
// document whose first window looks like UTF-8, OEM for every other.
struct Document;
struct DisplayOptions;
void ChooseCharacterSet(Document& doc, const DisplayOptions& options);

// The cells a line of a UTF-8 document takes (each character GetCharCells of them, a mark at
// the line's start one, every other byte one), without the byte order mark when skipBom.
uint32_t Utf8LineCells(const uint8_t* bytes, size_t count, bool skipBom);
