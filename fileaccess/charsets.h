// Character sets a text document can be shown in: their names, how their bytes decode into
// characters, UTF-8 text converted to their bytes (what Find looks for) and their bytes to
// UTF-8 (what Copy hands over), and the signs of UTF-16 in a document's first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "state/viewer.h"

// Every set in the order the Options menu lists them.
inline constexpr CharacterSet kCharacterSets[] = {
    CharacterSet::oem,    CharacterSet::utf8,     CharacterSet::utf16le,    CharacterSet::utf16be,
    CharacterSet::latin1, CharacterSet::cp1252,   CharacterSet::iso8859_15, CharacterSet::cp1251,
    CharacterSet::koi8r,  CharacterSet::shiftJis, CharacterSet::gbk,
};

// The name `state characterSet` reports ("oem", "utf8", "utf16le", ...).
const char* CharacterSetName(CharacterSet set);
// The menu's text for the set, with its mnemonic.
const char* CharacterSetLabel(CharacterSet set);
// The converter's name of the set; null for OEM, whose table is the font's.
const char* CharacterSetIconvName(CharacterSet set);
// False for a set the system's converter does not have (the menu leaves it out).
bool CharacterSetAvailable(CharacterSet set);
// True for the sets of one byte a character, where every byte starts one.
bool IsSingleByteSet(CharacterSet set);
bool IsUtf16(CharacterSet set);

// One character of a document's bytes: its code point and the bytes it takes; a byte that
// begins no character of the set is not valid (length 1, character the byte).
struct DecodedCharacter {
  char32_t character = 0;
  uint8_t length = 1;
  bool valid = false;
  bool cut = false;  // not valid only because the end of the bytes cuts it
};
// The character at bytes[0] of count >= 1 bytes, in set (not OEM or UTF-8: those decode as
// the view always has). A UTF-16 unit cut by the end is one invalid byte.
DecodedCharacter DecodeCharacter(CharacterSet set, const uint8_t* bytes, size_t count);

// UTF-8 text as the bytes of set; false when a character has none there or the text is not
// UTF-8 (out is then left empty). OEM and UTF-8 answer the text as it is: OEM text is typed as
// OEM bytes.
bool EncodeText(CharacterSet set, const std::string& utf8, std::string* out);

// count bytes of a document in set as UTF-8; bytes that are no character keep their OEM
// glyph's character, so nothing is lost from sight.
std::string DocumentBytesToUtf8(CharacterSet set, const uint8_t* bytes, size_t count);

// True when offset (from the document's start) begins a character in set, judged from the
// bytes before it in [from, at]: a UTF-16 unit starts at an even offset and is no low
// surrogate; a double-byte set's trail byte is told by counting the lead bytes before it.
bool StartsCharacter(CharacterSet set, const uint8_t* from, const uint8_t* at, uint64_t offset);

// The signs of UTF-16 in a document's first bytes: a byte order mark (FF FE, FE FF), or the
// NUL pattern of text, where every other byte is zero and most units are printable.
enum class Utf16Sign { none, littleEndian, bigEndian };
Utf16Sign LooksLikeUtf16(const uint8_t* bytes, size_t count);

// The cells a line of count bytes in set takes (each character GetCharCells of them, a mark at
// the line's start one, every byte that is no character one), without the byte order mark
// when skipBom.
uint32_t SetLineCells(CharacterSet set, const uint8_t* bytes, size_t count, bool skipBom);
// Bytes of the byte order mark that count bytes from the document's start begin with in set.
size_t ByteOrderMarkBytes(CharacterSet set, const uint8_t* bytes, size_t count);

// Line ends of UTF-16 text: the LF unit (0x000A) at an even offset from the document's start.
// firstOffset is the document offset of bytes[0]; at an odd one, bytes[0] is the second half
// of a unit and only the units after it are looked at. Answers the offset in bytes just past the
// first LF unit in [bytes, bytes + count), or count when there is none.
size_t FindUtf16LineEnd(const uint8_t* bytes, size_t count, uint64_t firstOffset, bool bigEndian);
// Number of LF units wholly inside [bytes, bytes + count).
size_t CountUtf16LineFeeds(const uint8_t* bytes, size_t count, uint64_t firstOffset,
                           bool bigEndian);
