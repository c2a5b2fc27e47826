// Documents in UTF-16 and the 8-bit sets: lines that end at the LF unit through many windows,
// Go To, the mark and its copy, the hex view of the same bytes, and each 8-bit set's letters.
#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fileaccess/charsets.h"
#include "resources/qvdlg.h"
#include "state/viewer.h"
#include "tests/display/display_support.h"

namespace {

using CharsetViewTest = DisplayTest;

// What iconv makes of UTF-8 text in set (the test's reference, as `iconv -t SET` gives it).
std::string Iconv(const char* to, const char* from, const std::string& text) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string out(text.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* o = out.data();
  size_t outLeft = out.size();
  iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// Numbered lines in UTF-8, each with a character beyond Latin-1 and one line far longer than a
// window, CR LF every third line.
std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "line " + std::to_string(i) + " \xE4\xB8\xAD";
    if (i == 700) text += std::string(40000, 'x');
    text += i % 3 == 0 ? "\r\n" : "\n";
  }
  return text;
}

TEST_F(CharsetViewTest, Utf16LinesEndAtTheLfUnitThroughEveryWindow) {
  const int count = 3000;  // some 75 KB as UTF-8, 150 KB as UTF-16: many windows
  const std::string text = Lines(count);
  struct Case {
    const char* what;
    std::string bytes;
    CharacterSet set;
  } const cases[] = {
      {"LE", Iconv("UTF-16LE", "UTF-8", text), CharacterSet::utf16le},
      {"BE", Iconv("UTF-16BE", "UTF-8", text), CharacterSet::utf16be},
      {"BOM", Iconv("UTF-16", "UTF-8", text), CharacterSet::utf16le},  // glibc writes LE
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Open("doc16.txt", c.bytes);
    ASSERT_EQ(viewer.document.characterSet, c.set);
    EXPECT_EQ(viewer.document.lineCount.get(), count);
    EXPECT_EQ(Text(0), " line 0 \\u{4e2d}\\+");
    // Go To far into the file: the line on top is the one asked for.
    for (const int line : {1234, 2999, 701, 700}) {
      SCOPED_TRACE(line);
      Run("vscroll thumbposition " + std::to_string(line));
      EXPECT_EQ(Text(0).rfind(" line " + std::to_string(line) + " ", 0), 0u) << Text(0);
    }
    // The long line's width counts its cells, not its bytes: "line 700 ", the wide character,
    // the x's and the LF's column.
    EXPECT_EQ(viewer.view.maxLineWidth, 9 + 2 + 40000 + 1);
    // Two lines marked and copied: their text as UTF-8, CR LF kept.
    Run("vscroll thumbposition 1500");
    Command(IDM_BEGINMARK);
    Run("key Down");
    Run("key Down");
    Command(IDM_MARKEND);
    Command(IDM_COPYBLOCK);
    const std::string clip = Run("clipboard");
    EXPECT_NE(clip.find("\"line 1500 \\xe4\\xb8\\xad\\x0d\\x0aline 1501 \\xe4\\xb8\\xad\\x0a\""),
              std::string::npos)
        << clip;
    // The hex view shows the bytes, from the first line's row on.
    Run("vscroll thumbposition 0");
    Command(IDM_HEXDISPLAY);
    char first[16];
    std::snprintf(first, sizeof first, "%02x %02x %02x %02x", static_cast<uint8_t>(c.bytes[0]),
                  static_cast<uint8_t>(c.bytes[1]), static_cast<uint8_t>(c.bytes[2]),
                  static_cast<uint8_t>(c.bytes[3]));
    EXPECT_EQ(Text(0).rfind(std::string(" 000000  ") + first, 0), 0u) << Text(0);
  }
}

// Each 8-bit set shows its letters as iconv reads them, and the menu switches between them on
// the same lines.
TEST_F(CharsetViewTest, EachEightBitSetShowsItsLetters) {
  struct Case {
    CharacterSet set;
    const char* utf8;
    const char* row;
  } const cases[] = {
      {CharacterSet::latin1, "caf\xC3\xA9", " caf\\u{e9}"},
      {CharacterSet::cp1252, "\xE2\x82\xAC 5", " \\u{20ac} 5"},
      {CharacterSet::iso8859_15, "\xE2\x82\xAC \xC5\x93", " \\u{20ac} \\u{153}"},
      {CharacterSet::cp1251, "\xD0\x94\xD0\xBE\xD0\xBC", " \\u{414}\\u{43e}\\u{43c}"},
      {CharacterSet::koi8r, "\xD0\xBC\xD0\xB8\xD1\x80", " \\u{43c}\\u{438}\\u{440}"},
      {CharacterSet::shiftJis,
       "\xE3\x81\x82"
       "a",
       " \\u{3042}\\+a"},
      {CharacterSet::gbk, "\xE4\xB8\xAD\xE6\x96\x87", " \\u{4e2d}\\+\\u{6587}\\+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CharacterSetName(c.set));
    if (!CharacterSetAvailable(c.set)) continue;
    const std::string bytes = Iconv(CharacterSetIconvName(c.set), "UTF-8", c.utf8);
    ASSERT_FALSE(bytes.empty());
    TearDown();
    SetUp();
    Open("set.txt", bytes + "\n");
    Command(IDM_CHARSETFIRST + static_cast<int>(c.set));
    ASSERT_EQ(viewer.document.characterSet, c.set);
    EXPECT_EQ(Text(0), c.row);
    // Back to OEM: the bytes' glyphs again.
    Command(IDM_CHARSETFIRST + static_cast<int>(CharacterSet::oem));
    EXPECT_EQ(Text(0), Escaped(" " + bytes));
  }
}

}  // namespace
