// The row texts on their own: FormatHexRow and the ASCII filter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/display.h"

namespace {

// The buffer starts full of 'X', so a write beyond the row shows: the NUL must stand at index 75
// and index 76 must still hold 'X'. The result ends at the first NUL, so a row cut short shows up
// as a shorter string.
std::string HexRow(const std::string& bytes, int32_t count, uint32_t offset) {
  char out[128];
  std::memset(out, 'X', sizeof out);
  FormatHexRow(out, reinterpret_cast<const uint8_t*>(bytes.data()), count, 16, offset);
  EXPECT_EQ(out[kHexRowLength], '\0');
  EXPECT_EQ(out[kHexRowLength + 1], 'X') << "wrote past the terminating NUL";
  return std::string(out);
}

// count is kept apart from bytes so that the two can disagree, as in the cases with 19 and -3.
struct HexRowCase {
  const char* name;
  std::string bytes;
  int32_t count;
  uint32_t offset;
  std::string expected;
};

// The 75 characters are 8 for the offset and its blanks, 48 for sixteen cells of three, 2 for the
// blank and opening bar, 16 for the text and 1 for the closing bar. In a short row the closing bar
// follows the last character and the padding comes after it: five bytes give 15 + 33 characters of
// digits and blanks, then 5 characters, the bar and 11 blanks.
TEST(FormatHexRow, WritesThe75CharacterRow) {
  // Bytes that include a NUL are built with an explicit length, since a plain literal would end at
  // it.
  const HexRowCase cases[] = {
      {"full row", "ABCDEFGHIJKLMNOP", 16, 0x10,
       "000010  41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50  |ABCDEFGHIJKLMNOP|"},
      {"five bytes, controls and high bytes", std::string("\x00\x41\x7e\x7f\xff", 5), 5, 0,
       "000000  00 41 7e 7f ff " + std::string(33, ' ') + " |.A~..|" + std::string(11, ' ')},
      {"no bytes", "", 0, 0x60, "000060  " + std::string(48, ' ') + " ||" + std::string(16, ' ')},
      {"count above the row width shows 16", "0123456789abcdefXYZ", 19, 0,
       "000000  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  |0123456789abcdef|"},
      {"negative count shows none", "AB", -3, 0,
       "000000  " + std::string(48, ' ') + " ||" + std::string(16, ' ')},
      {"blank and the last printable", " ~\x1f", 3, 0xabcdef,
       "abcdef  20 7e 1f " + std::string(39, ' ') + " | ~.|" + std::string(13, ' ')},
      // "%06lx  " cut to 8 characters: a seventh digit takes a blank, an eighth both.
      {"seven-digit offset", "A", 1, 0x1234567,
       "1234567 41 " + std::string(45, ' ') + " |A|" + std::string(15, ' ')},
      {"eight-digit offset", "A", 1, 0xfedcba98,
       "fedcba9841 " + std::string(45, ' ') + " |A|" + std::string(15, ' ')},
  };
  for (const HexRowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string row = HexRow(c.bytes, c.count, c.offset);
    EXPECT_EQ(row, c.expected);
    EXPECT_EQ(row.size(), 75u);
  }
}

TEST(FormatHexRow, EveryByteValueHasItsDigitsAndCharacter) {
  // The counter is an int because an 8-bit one would wrap at 255 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    const std::string bytes(1, static_cast<char>(b));
    const std::string row = HexRow(bytes, 1, 0);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", b);
    // The first byte's digits start at column 8, after the offset, and its character at column 58:
    // 8 + 48 + 2.
    ASSERT_EQ(row.substr(8, 2), digits) << b;
    const char shown = (b >= 0x20 && b <= 0x7e) ? static_cast<char>(b) : '.';
    ASSERT_EQ(row[58], shown) << b;
  }
}

// Whole rows take their own path: byte values spread over every column, against a plain
// reference.
TEST(FormatHexRow, WholeRowsMatchAPlainReference) {
  // The 39 starts from 0 to 266 give each column 39 different byte values. The largest offset, 266
  // * 16 = 0x10a0, stays within six digits.
  for (int start = 0; start < 256 + 16; start += 7) {
    std::string bytes;
    std::string expected;
    char piece[16];
    std::snprintf(piece, sizeof piece, "%06x  ", start * 16);
    expected = piece;
    std::string shown;
    for (int j = 0; j < 16; ++j) {
      // A step of 17 changes both hex digits from one column to the next: start 7 gives 07, 18, 29
      // and so on, wrapping to 06 in the last column. A byte put in the wrong column therefore
      // shows.
      const int b = (start + j * 17) & 0xFF;
      bytes += static_cast<char>(b);
      std::snprintf(piece, sizeof piece, "%02x ", b);
      expected += piece;
      shown += (b >= 0x20 && b <= 0x7e) ? static_cast<char>(b) : '.';
    }
    // The last cell already ends in a blank, so two blanks stand before the bar.
    expected += " |" + shown + "|";
    ASSERT_EQ(HexRow(bytes, 16, static_cast<uint32_t>(start * 16)), expected) << start;
  }
}

// Offsets of large documents: the column widens, the row keeps the two blanks after it, and
// offsets past 32 bits are printed whole. A whole row and a short one take different paths.
TEST(FormatHexRow, WideOffsetColumns) {
  struct Case {
    const char* name;
    uint64_t offset;
    int digits;
    std::string start;  // the offset column and the blanks after it
  };
  const Case cases[] = {
      {"seven digits", 0x1000000, 7, "1000000  "},
      {"seven digits, zero-padded", 0x10, 7, "0000010  "},
      {"eight digits", 0xfffffff0, 8, "fffffff0  "},
      {"past 4 GiB", 0x100000000, 9, "100000000  "},
      {"past 4 GiB, low bits set", 0x1abcdef10, 9, "1abcdef10  "},
      {"sixteen digits", 0xfedcba9876543210, 16, "fedcba9876543210  "},
      {"below six is six", 0x20, 2, "000020  "},
      {"above sixteen is sixteen", 0x30, 40, "0000000000000030  "},
      {"wider than its column takes its blanks", 0x123456789, 7, "123456789"},
  };
  const std::string bytes = "ABCDEFGHIJKLMNOP";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // FormatHexRow gets the digits as the case gives them, while the expected length uses the
    // clamped number: 2 counts as 6 and 40 as 16.
    const int digits = c.digits < 6 ? 6 : (c.digits > 16 ? 16 : c.digits);
    const int length = HexRowLength(digits);
    for (int count : {16, 5}) {
      SCOPED_TRACE(count);
      // The widest row has 16 digits and 85 characters, which puts its NUL at index 85 and the
      // guard byte at 86; the 8 extra bytes leave space for that check.
      char out[kHexRowRoom + 8];
      std::memset(out, 'X', sizeof out);
      FormatHexRow(out, reinterpret_cast<const uint8_t*>(bytes.data()), count, 16, c.offset,
                   c.digits);
      ASSERT_EQ(out[length], '\0');
      EXPECT_EQ(out[length + 1], 'X') << "wrote past the terminating NUL";
      const std::string row(out);
      // This has to be an ASSERT: substr below throws when its start lies past the end of a row
      // that is too short.
      ASSERT_EQ(row.size(), static_cast<size_t>(length));
      EXPECT_EQ(row.substr(0, c.start.size()), c.start);
      // After the offset column the row is the 6-digit row's, unchanged.
      char narrow[kHexRowRoom];
      FormatHexRow(narrow, reinterpret_cast<const uint8_t*>(bytes.data()), count, 16, 0);
      // With 7 digits the bytes start at column 9 here and at column 8 in the narrow row. The
      // start is the same when an offset has eaten the blanks: nine digits in a 7-digit column
      // also end at column 9.
      EXPECT_EQ(row.substr(digits + 2), std::string(narrow).substr(8));
    }
  }
}

// The width follows size - 1, not size: a file of 2^24 + 1 bytes has its last offset at 0x1000000
// and needs seven digits. Smaller files, the empty one included, keep the minimum of six.
TEST(HexOffsetDigits, FollowsTheLastOffset) {
  struct Case {
    int64_t size;
    int digits;
  };
  const Case cases[] = {
      {0, 6},
      {1, 6},
      {int64_t{1} << 24, 6},  // 16 MiB: the last offset is ffffff
      {(int64_t{1} << 24) + 1, 7},
      {int64_t{1} << 28, 7},
      {(int64_t{1} << 28) + 1, 8},
      {int64_t{1} << 32, 8},  // 4 GiB: ffffffff
      {(int64_t{1} << 32) + 1, 9},
      {int64_t{5} << 30, 9},
      {INT64_MAX, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexOffsetDigits(c.size), c.digits) << c.size;
    // Each digit above six adds one character, so nine digits make a row of 78.
    EXPECT_EQ(HexRowLength(c.digits), 75 + c.digits - 6);
  }
}

// The line's length is passed in 16 bits, so a test line must stay below 65536 bytes. size is both
// the length of the buffer and the limit given to FilterLine.
std::string Filter(const std::string& line, uint16_t size = 128) {
  std::string out(size, '\0');
  const uint16_t count =
      FilterLine(reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint16_t>(line.size()),
                 reinterpret_cast<uint8_t*>(out.data()), size);
  EXPECT_LE(count, size);
  return out.substr(0, count);
}

struct FilterCase {
  const char* name;
  std::string line;
  std::string shown;
};

// A tab fills up to the next multiple of 8 and yields at least one blank: after "a" it gives 7,
// after eight letters a full 8. The bytes 00, 08, 0b, 0c and 0d turn into one blank each, and
// other bytes pass unchanged.
TEST(FilterLine, ExpandsTabsAndBlanksControlBytes) {
  // "ab\x0c" and "c" are separate literals because the hex escape would otherwise take the c as
  // another digit.
  const FilterCase cases[] = {
      {"a tab b", "a\tb", "a       b"},
      {"tab at the start", "\tx", "        x"},
      {"eight letters, tab, letter", "abcdefgh\ti", "abcdefgh        i"},
      {"form feed without tab",
       "ab\x0c"
       "c",
       "ab c"},
      {"NUL", std::string("a\0b", 3), "a b"},
      {"tab and CR", "a\tb\rc", "a       b c"},
      {"every filtered byte, no tab", std::string("\x00\x08\x0b\x0c\x0d", 5), "     "},
      {"other controls and high bytes stay", "\x01\x07\x0a\x0e\x1f\x7f\xff",
       "\x01\x07\x0a\x0e\x1f\x7f\xff"},
      {"controls beside a tab", std::string("\t\x00\x08\x01", 4), std::string(10, ' ') + "\x01"},
      {"two tabs", "\t\t", std::string(16, ' ')},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Filter(c.line), c.shown);
  }
}

TEST(FilterLine, ExpansionStopsAtTheBufferSize) {
  // 20 tabs would make 160 columns; the buffer holds 128.
  EXPECT_EQ(Filter(std::string(20, '\t')), std::string(128, ' '));
  // A tab whose stop lies past the end fills the buffer and drops what follows.
  const std::string line = std::string(125, 'x') + "\tyz";
  // The 125 letters leave three cells; the tab fills them, and no cell remains for y and z.
  EXPECT_EQ(Filter(line), std::string(125, 'x') + "   ");
  // More source bytes than the buffer holds: only the buffer's worth is read.
  EXPECT_EQ(Filter(std::string(200, 'a'), 128).size(), 128u);
}

// The cells a row shows from any first cell, against the line expanded cell by cell from its
// first byte: tabs to every 8th cell with the filter, the filtered bytes blank.
TEST(LineCells, AgreeWithThePlainExpansionFromAnyFirstCell) {
  // The fixed seed makes each run draw the same lines, so a failing round can be repeated. The
  // result uses bits 16 to 30 because the low bits of such a generator repeat after short periods.
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) & 0x7FFF;
  };
  // The tab stands twice so that it is drawn twice as often as any other byte.
  const char alphabet[] = {'a', 'b', '\t', '\t', '\r', '\0', '\x0c', '\x01', 'z', ' '};
  for (int round = 0; round < 400; ++round) {
    std::string line;
    const int length = static_cast<int>(next() % 90);
    for (int i = 0; i < length; ++i) line += alphabet[next() % sizeof alphabet];
    // Odd rounds run without the filter, where a tab is one cell holding its own byte.
    const bool filter = round % 2 == 0;
    std::string cells;
    for (const char c : line) {
      const auto b = static_cast<uint8_t>(c);
      if (filter && b == 0x09) {
        // The test comes after the first blank, so a tab at cell 8 runs on to 16 rather than
        // adding nothing.
        do cells += ' ';
        while (cells.size() % 8 != 0);
      } else {
        const bool blank = b == 0x00 || b == 0x08 || b == 0x0B || b == 0x0C || b == 0x0D;
        cells += static_cast<char>(filter && blank ? ' ' : b);
      }
    }
    // first can lie up to 9 cells past the end, which covers rows with nothing to show. The added
    // 10 also keeps the divisor above zero for an empty line.
    const int64_t first = static_cast<int64_t>(next() % (cells.size() + 10));
    const uint32_t count = next() % 40;
    SCOPED_TRACE(testing::Message()
                 << "round " << round << " first " << first << " cells " << count);
    LineBytes bytes;
    bytes.held = reinterpret_cast<const uint8_t*>(line.data());
    bytes.heldLength = line.size();
    // The extra byte is the guard checked below, and it exists even when count is 0.
    std::string out(count + 1, 'X');
    const RowCells shown =
        LineCells(bytes, first, count, filter, reinterpret_cast<uint8_t*>(out.data()), 0);
    // substr throws for a start beyond the end, so that case is settled before the call.
    const std::string want =
        first < static_cast<int64_t>(cells.size()) ? cells.substr(first, count) : "";
    ASSERT_EQ(out.substr(0, shown.count), want);
    ASSERT_EQ(out[count], 'X') << "wrote past the cells asked for";
    EXPECT_TRUE(shown.ended);
    // reached is the cell count of the whole line, even when the cells asked for stop earlier: 5
    // cells from cell 10 of a 50-cell line still give 50.
    EXPECT_EQ(shown.reached, static_cast<int64_t>(cells.size()));
  }
}

}  // namespace
