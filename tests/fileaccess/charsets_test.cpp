// The character sets: their characters against what iconv -f SET -t UTF-8 says, text converted
// to their bytes and back, the signs of UTF-16 and the line ends of UTF-16 text.
#include "fileaccess/charsets.h"

#include <gtest/gtest.h>

#include <string>

#include "fileaccess/lineends.h"

namespace {

// The pointer borrows from s. A temporary, such as the string made from "a\x81" below, lives until
// the end of the full expression, so it may be passed straight into a call but the pointer must
// not be kept.
const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

// Takes the units apart by shifting, so the result does not depend on the byte order of the
// machine: U+4E2D gives 2D 4E. A character beyond U+FFFF is already two surrogate units in the
// argument and comes out as four bytes.
std::string Le(const std::u16string& units) {
  std::string out;
  for (const char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

// The same with the high byte first: U+4E2D gives 4E 2D.
std::string Be(const std::u16string& units) {
  std::string out;
  for (const char16_t u : units) {
    out += static_cast<char>(u >> 8);
    out += static_cast<char>(u & 0xFF);
  }
  return out;
}

TEST(CharacterSets, EachDecodesItsLettersAsIconvDoes) {
  struct Case {
    CharacterSet set;
    std::string bytes;
    char32_t character;
    int length;  // 0: no character
  } const cases[] = {
      {CharacterSet::oem, "\x82", 0xE9, 1},
      {CharacterSet::latin1, "\xE9", 0xE9, 1},
      {CharacterSet::cp1252, "\x80", 0x20AC, 1},
      {CharacterSet::cp1252, "\x81", 0, 0},  // no character in Windows-1252
      {CharacterSet::iso8859_15, "\xA4", 0x20AC, 1},
      {CharacterSet::cp1251, "\xC0", 0x410, 1},
      {CharacterSet::koi8r, "\xC1", 0x430, 1},
      {CharacterSet::shiftJis, "\x82\xA0", 0x3042, 2},
      {CharacterSet::shiftJis, "\x82", 0, 0},  // a lead byte cut by the end
      {CharacterSet::shiftJis, "a", U'a', 1},
      {CharacterSet::gbk, "\xD6\xD0", 0x4E2D, 2},
      {CharacterSet::utf16le, Le(u"A"), U'A', 2},
      {CharacterSet::utf16be, Be(u"\u4e2d"), 0x4E2D, 2},
      {CharacterSet::utf16le, Le(u"\U0001F600"), 0x1F600, 4},
      {CharacterSet::utf16le, Le(u"\xDC00x"), 0, 0},  // a lone low surrogate
      {CharacterSet::utf16le, "A", 0, 0},             // half a unit
      {CharacterSet::utf8, "\xC3\xA9", 0xE9, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(CharacterSetName(c.set)) + " " + testing::PrintToString(c.bytes));
    // GTEST_SKIP returns from the test body, so the first set that is not available ends the walk
    // through the table.
    if (!CharacterSetAvailable(c.set)) GTEST_SKIP() << "no " << CharacterSetName(c.set);
    const DecodedCharacter d = DecodeCharacter(c.set, Bytes(c.bytes), c.bytes.size());
    EXPECT_EQ(d.valid, c.length != 0);
    if (c.length != 0) {
      EXPECT_EQ(d.character, c.character);
      EXPECT_EQ(d.length, c.length);
    } else {
      // An invalid result still has length 1, even for the lone surrogate, which fills a whole
      // two-byte unit. Validity must therefore be read from valid, not from the length.
      EXPECT_EQ(d.length, 1);
    }
  }
}

TEST(CharacterSets, TextToTheSetsBytesAndBackToUtf8) {
  struct Case {
    CharacterSet set;
    std::string utf8;
    bool encodes;
    std::string bytes;
  } const cases[] = {
      {CharacterSet::latin1, "caf\xC3\xA9", true, "caf\xE9"},
      {CharacterSet::latin1, "\xE2\x82\xAC", false, ""},  // no euro sign in Latin-1
      {CharacterSet::cp1252, "\xE2\x82\xAC 5", true, "\x80 5"},
      {CharacterSet::cp1251, "\xD0\x94\xD0\xBE\xD0\xBC", true, "\xC4\xEE\xEC"},
      {CharacterSet::shiftJis, "\xE3\x81\x82", true, "\x82\xA0"},
      {CharacterSet::gbk, "\xE4\xB8\xAD", true, "\xD6\xD0"},
      {CharacterSet::utf16le, "a\xC3\xA9", true, Le(u"a\u00e9")},
      {CharacterSet::utf16be, "a\xC3\xA9", true, Be(u"a\u00e9")},
      {CharacterSet::latin1, "caf\xC3", false, ""},  // not UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(CharacterSetName(c.set)) + " " + testing::PrintToString(c.utf8));
    // Starts out filled so that the failing rows prove the output is emptied: "caf\xC3" must leave
    // neither the old text nor the "caf" that could be converted.
    std::string out = "left over";
    EXPECT_EQ(EncodeText(c.set, c.utf8, &out), c.encodes);
    EXPECT_EQ(out, c.bytes);
    if (c.encodes) {
      EXPECT_EQ(DocumentBytesToUtf8(c.set, Bytes(out), out.size()), c.utf8);
    }
  }
  // A byte that is no character keeps what the screen shows for it.
  EXPECT_EQ(DocumentBytesToUtf8(CharacterSet::cp1252, Bytes("a\x81"), 2), "a\xC3\xBC");
}

// The rows without a mark are told by where the NULs fall: at the odd offsets for little-endian
// ASCII, at the even ones for big-endian. Zeros alone or tiny unit values do not count as text,
// though their high bytes are zero too.
TEST(CharacterSets, Utf16ByItsMarkOrItsNulPattern) {
  struct Case {
    const char* what;
    std::string bytes;
    Utf16Sign sign;
  } const cases[] = {
      {"mark LE", "\xFF\xFE", Utf16Sign::littleEndian},
      {"mark BE", "\xFE\xFF", Utf16Sign::bigEndian},
      {"text LE", Le(u"plain text\r\n"), Utf16Sign::littleEndian},
      {"text BE", Be(u"plain text\r\n"), Utf16Sign::bigEndian},
      {"text LE, a little CJK", Le(u"ab\u4e2dcdefghijklmnopqrs"), Utf16Sign::littleEndian},
      {"text LE, mostly CJK", Le(u"\u4e2d\u6587\u4e2d\u6587"), Utf16Sign::none},  // needs its mark
      {"ASCII", "plain text\r\n", Utf16Sign::none},
      {"NUL bytes", std::string(40, '\0'), Utf16Sign::none},
      {"small numbers", Le(u"\x01\x02\x03\x04\x05\x06"), Utf16Sign::none},
      {"one unit", Le(u"a"), Utf16Sign::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LooksLikeUtf16(Bytes(c.bytes), c.bytes.size()), c.sign);
  }
}

TEST(CharacterSets, Utf16LinesEndAtTheLfUnitOnly) {
  struct Case {
    const char* what;
    std::string bytes;
    bool big;
    // Offset in the document of the first byte passed; its parity tells where units begin.
    uint64_t firstOffset;
    size_t count;
    // Counted from the start of the bytes, just past the first LF unit, or their size when there
    // is none. For "ab\ncd\r\nx" the LF fills bytes 4 and 5, hence 6.
    size_t firstEnd;
  } const cases[] = {
      {"LE", Le(u"ab\ncd\r\nx"), false, 0, 2, 6},
      {"BE", Be(u"ab\ncd\r\nx"), true, 0, 2, 6},
      {"LE U+010A is no LF", Le(u"\u010a\u0a00x"), false, 0, 0, 6},
      {"BE U+0A00 is no LF", Be(u"\u0a00\u010ax"), true, 0, 0, 6},
      {"odd start skips half a unit", "\n" + Le(u"a\n"), false, 1, 1, 5},
      {"a cut LF", std::string("a\0\n", 3), false, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CountUtf16LineFeeds(Bytes(c.bytes), c.bytes.size(), c.firstOffset, c.big), c.count);
    EXPECT_EQ(FindUtf16LineEnd(Bytes(c.bytes), c.bytes.size(), c.firstOffset, c.big), c.firstEnd);
  }
  // The document's line ends: the table lists where each line begins.
  const LineEnds le = LineEnds::utf16le;
  const std::string text = Le(u"ab\ncd\r\nx");
  uint16_t starts[16] = {};
  // Each entry is the offset just past an LF unit: three units make 6, and the four of "cd\r\n"
  // make 14.
  EXPECT_EQ(ListLineEnds(le, Bytes(text), Bytes(text), text.size(), 0, starts), 2u);
  EXPECT_EQ(starts[0], 6);
  EXPECT_EQ(starts[1], 14);
  EXPECT_EQ(FindLastLineEnd(le, Bytes(text), text.size(), 0), 14u);
  // The LF of the second line is at byte 12 and its CR at 10; the answer is the CR's size in
  // bytes, or 0 when another unit precedes.
  EXPECT_EQ(CrBefore(le, Bytes(text), Bytes(text) + 12), 2u);  // the CR unit before the LF unit
  EXPECT_EQ(CrBefore(le, Bytes(text), Bytes(text) + 4), 0u);
  EXPECT_TRUE(EndsWithLineFeed(le, Bytes(text), 6));
  EXPECT_EQ(LineEndsOf(CharacterSet::utf16be), LineEnds::utf16be);
  EXPECT_EQ(LineEndsOf(CharacterSet::latin1), LineEnds::byte);
}

TEST(CharacterSets, AHitStartsOnACharacter) {
  // Split in two literals, since b is a hex digit and would be read as part of the \xA0 escape.
  const std::string sjis =
      "a\x82\xA0"
      "b";
  EXPECT_TRUE(StartsCharacter(CharacterSet::shiftJis, Bytes(sjis), Bytes(sjis) + 1, 1));
  EXPECT_FALSE(StartsCharacter(CharacterSet::shiftJis, Bytes(sjis), Bytes(sjis) + 2, 2));
  EXPECT_TRUE(StartsCharacter(CharacterSet::shiftJis, Bytes(sjis), Bytes(sjis) + 3, 3));
  // Bytes 0 and 1 are the a, 2 and 3 the high surrogate, 4 and 5 the low one. Offset 1 is inside a
  // unit, and offset 4 starts a unit but not a character.
  const std::string le = Le(u"a\U0001F600");
  EXPECT_FALSE(StartsCharacter(CharacterSet::utf16le, Bytes(le), Bytes(le) + 1, 1));
  EXPECT_TRUE(StartsCharacter(CharacterSet::utf16le, Bytes(le), Bytes(le) + 2, 2));
  EXPECT_FALSE(StartsCharacter(CharacterSet::utf16le, Bytes(le), Bytes(le) + 4, 4));
  const std::string utf8 = "\xE2\x82\xAC";
  EXPECT_FALSE(StartsCharacter(CharacterSet::utf8, Bytes(utf8), Bytes(utf8) + 1, 1));
  // The same byte that continues a character in UTF-8 is a character of its own in a single-byte
  // set.
  EXPECT_TRUE(StartsCharacter(CharacterSet::latin1, Bytes(utf8), Bytes(utf8) + 1, 1));
}

}  // namespace
